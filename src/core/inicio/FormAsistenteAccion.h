#pragma once
// The pending-actions assistant: what the user should do next (complete the firm's data,
// configure mail, enter the first insurers, clients and policies, overdue tasks, policies
// to renew), each with a link that opens the right window, beside the support links.

#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;
class QTextBrowser;
class QUrl;

class TFormAsistenteAccion : public QWidget
{
    Q_OBJECT
public:
    explicit TFormAsistenteAccion(QWidget *owner = nullptr);

    // Rebuilds both panels (at creation and every activation).
    void Refresca();
    // A link of the pending-actions panel: "PERFD", "POLMO123", ...
    void HTMLFormAccionesAnchorClick(const QString &destino);

    // The markup of each panel as last built.
    QString TextoAcciones() const { return m_acciones; }
    QString TextoSoporte() const { return m_soporte; }

    QTextBrowser *HTMLFormAcciones, *HTMLFormSoporte, *HTMLFormWeb;
    QPushButton *BitBtnCerrar;

private:
    QString acciones() const;
    QString soporte() const;
    QString m_acciones, m_soporte;
};

// Whether a link target opens something in this build (the windows of some targets are
// registered by their own units).
bool DestinoAsistenteDisponible(const QString &destino);
