#pragma once
// The withholding cascade of the party windows (insurer, sub-agent, provider): a change of
// the withholding percentage of an existing record is remembered until its save; after the
// commit the user is asked from which effective date the unsettled receipts take the new
// percentage, and one transaction rewrites them.

#include <QDate>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QWidget;
namespace db {
class DataSource;
}

class TCascadaRetencion : public QObject
{
    Q_OBJECT
public:
    // The statement that rewrites the receipts of a party: the new percentage and the
    // effective date, bound; it runs inside the cascade's transaction.
    using Aplica = std::function<void(double retencion, const QDate &desde)>;

    TCascadaRetencion(db::DataSource *fuente, const QString &campo, const QString &indicaciones,
                      Aplica aplica, QObject *parent = nullptr);

    bool Cambiada() const { return m_cambiada; }
    // After the save has committed: asks and, on Yes, rewrites the receipts in one
    // transaction and tells "Retenciones modificadas.". True when the receipts changed.
    bool Pregunta(QWidget *padre);

    // Test hook in place of the dialog: the chosen date, or nothing for No.
    static std::function<std::optional<QDate>()> &RespuestaPrueba();

private:
    db::DataSource *m_fuente;
    QString m_campo, m_indicaciones;
    Aplica m_aplica;
    bool m_cambiada = false;
};

// The dialog "Modificar retenciones": the date, or nothing when the user says No.
std::optional<QDate> PreguntaFechaRetencion(QWidget *padre, const QString &indicaciones);
