#pragma once
// The period criterion of the query-builder windows on one date field: a day of the year
// (birthdays), an age or seniority in whole years, or a date range, chosen from ready-made
// periods or typed, published as one condition beginning with " AND " and a legend line.

#include <QDate>
#include <QString>
#include <QVariant>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;

class TFramePeriodoVer : public QWidget
{
    Q_OBJECT
public:
    // tipo 0: birth date, 1: driving-licence date, 2: registration date.
    enum Tipo { Nacimiento = 0, Carnet = 1, Alta = 2 };

    explicit TFramePeriodoVer(QWidget *parent = nullptr);

    void Configura(const QString &caption, const QString &campo, int tipo, bool conHora);
    // Empties results, edits and hint and selects the mode "Ninguna".
    void Limpia();
    // True when the condition may be used; for typed values, false (after a message) when a
    // value is missing or wrong or Desde is after Hasta.
    bool Valida();

    // The day taken as today when a period is chosen; null (the default): the system date.
    void EstableceHoy(const QDate &hoy) { m_hoy = hoy; }

    QString Condicion; // " AND ..." on the field, empty for no criterion
    QString Leyenda;   // caption + ": " + mode + " " + period

    QLabel *LabelMas = nullptr;
    QComboBox *ComboBoxMas = nullptr;
    QComboBox *ComboBoxPer = nullptr;
    QLabel *LabelDesde = nullptr;
    QLabel *LabelHasta = nullptr;
    QLabel *LabelTex = nullptr;
    QLineEdit *MaskEditD = nullptr;
    QLineEdit *MaskEditH = nullptr;

private:
    void alCambiarModo(int modo);
    void alCambiarPeriodo(int periodo);
    void recalcula();
    bool indicarValores() const;
    QDate hoy() const;
    // A typed value of the current mode: a date (position 1 and 3) or a number (2).
    bool leeValor(QLineEdit *edit, QVariant &valor) const;

    QString m_caption = QStringLiteral("Período de la consulta"), m_campo;
    int m_tipo = 0;
    bool m_conHora = false;
    QVariant m_desde, m_hasta; // QDate or int; invalid: no bound
    QDate m_hoy;
};
