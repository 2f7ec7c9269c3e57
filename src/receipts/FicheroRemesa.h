#pragma once
// Generation of a remittance's bank file without widgets: the checks of its charges, the
// collection pass, the SEPA sequence types, the Norma 19 or SEPA records of the charges left
// collected, the file written in one piece (Windows-1252, CRLF, a temporary file renamed)
// and the remittance set to sent.

#include "platform/db/Database.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>

class TDCnt;

struct ResultadoFicheroRemesa
{
    // Empty when the file was written; otherwise the text to show, and the remittance
    // kept its situation.
    QString error;
    // The charges collected and written.
    int adeudos = 0;
    qint64 centimos = 0;
    // One line per charge left out of the file and why.
    QStringList excluidos;
    bool ok() const { return error.isEmpty(); }
};

class TFicheroRemesa
{
public:
    TFicheroRemesa(db::Database &base, TDCnt *cnt);

    // The firm's identity ([Personalizacion]) and the file's date and time.
    QString nif, nombre, empresa, telefono, email;
    QDate hoy = QDate::currentDate();
    QTime hora = QTime::currentTime();

    // The proposed file names: "Rb000042" and "RBC000042.txt", "RB1...", "RBB...".
    static QString NombreNorma19(int remesa);
    static QString NombreSepa(int tipoMandato, int remesa);
    // Messages that end a run before anything is done, empty when the run may go on.
    QString CompruebaSituacion(int remesa);

    // The checks of the charges, then the collection pass and the file, written as its
    // records are made.
    ResultadoFicheroRemesa GeneraNorma19(int remesa, const QString &destino);
    ResultadoFicheroRemesa GeneraSepa(int remesa, const QString &destino);

    // Writes lines as the banks read them; false with the reason in error.
    static bool Escribe(const QString &destino, const QStringList &lineas, QString *error);

private:
    // The start of a run: no lines yet, and the refusal of the remittance's state or of its
    // charges, if any.
    ResultadoFicheroRemesa inicia(int remesa, bool sepa);
    // The collected charges of a remittance in order, a page at a time, with what both files
    // write of their receipt, mandate, policy, insurer, product and insured object, then the
    // file's own columns; juntas joins what those columns read (program text only).
    void cargosCobrados(int remesa, const QString &columnas, const QString &juntas,
                        const std::function<bool(const db::ResultSet &)> &pagina);
    QString compruebaCargos(int remesa, bool sepa);
    QStringList excluidos(int remesa);
    class Salida;
    QString finaliza(int remesa, Salida &salida, ResultadoFicheroRemesa &r);
    db::Database &m_base;
    TDCnt *m_cnt;
};
