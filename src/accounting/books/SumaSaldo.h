#pragma once
// Trial balance engine: debit and credit sums and balances per sub-account and per level of
// the account code, computed from a fiscal year's entry lines into the workstation's scratch
// table SumSalTmp (DBTMP).

#include "platform/db/Database.h"
#include "platform/sys/Money.h"

#include <QPointer>
#include <QString>
#include <array>
#include <memory>

class QWidget;
class TFormMed;
class TrabajoEnCurso;

// Name of the scratch table the engine fills.
inline constexpr const char *kTablaSumaSaldo = "SumSalTmp";

// A condition on the journal query: SQL lines over the aliases d (Asiento) and m (Asi), with
// their values bound, never written into the text.
struct CondicionSql
{
    QString sql; // "AND m.Fecha>=:desde\nAND m.Fecha<=:hasta"; empty for none
    db::Params params;
    bool vacia() const { return sql.trimmed().isEmpty(); }
};

// SQL expression of one line's amount (a column in euros) in the working currency, as
// whole ten-thousandths: rounded to cents in euros, to whole pesetas in pesetas.
QString ImporteMonedaSql(const QString &columna);

// Trial balance engine; one object per computation, freed by the caller.
class TSumaSaldo
{
public:
    // dbseg: the data database (Empresa and the location of the years); dbtmp: the private one.
    TSumaSaldo(db::Database &dbseg, db::Database &dbtmp);
    ~TSumaSaldo();

    // niveles[k] (k from 1 to 12): rows of k digits wanted; element 0 is ignored.
    void Prepara(QWidget *owner, int nivel, const std::array<bool, 13> &niveles,
                 bool excluyeRegCierre);
    // Adds the year's lines of the condition into D/H (or ND/NH with comparacion) and the lines
    // of the accumulated condition into DA/HA. A year without books throws db::Error.
    void Calcula(int anio, const CondicionSql &condicion, const CondicionSql &acumulada,
                 bool libroB, bool comparacion);
    void CalculaNiveles();
    void CalculaTotales();
    void BorraCeros();
    void CierraProgreso();

    int Nivel = 0;
    std::array<bool, 13> Niveles{};
    bool ExcluyeRegCierre = false;
    // Grand totals of the sub-accounts, in the working currency (CalculaTotales).
    Money TotalD, TotalH, TotalDA, TotalHA, TotalND, TotalNH;

    // One account's sums of a journal query.
    struct Suma
    {
        QString cuenta;
        Money d, h;
    };

private:
    QVector<Suma> sumaLineas(db::Database &libros, const QString &exclusion,
                             const db::Params &pexclusion, const CondicionSql &condicion);
    void mensaje(const QString &texto);

    // The table's rows as the last pass left them: the table is this engine's alone from
    // Prepara on, so the passes need not read it back.
    struct Filas;
    std::unique_ptr<Filas> m_filas;
    db::Database &m_dbseg;
    db::Database &m_dbtmp;
    QPointer<TFormMed> m_progreso;
    std::unique_ptr<TrabajoEnCurso> m_trabajo; // the owner stays while the sums run
};
