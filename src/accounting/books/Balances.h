#pragma once
// The balance-sheet and profit-and-loss engines: a design evaluated over the trial balances
// of the working year and, for the comparison column, of the year before, into the
// workstation's scratch table BalSitTmp or BalPerGanTmp.

#include "Disenos.h"
#include "SumaSaldo.h"

#include <memory>

inline constexpr const char *kTablaBalSit = "BalSitTmp";
inline constexpr const char *kTablaBalPerGan = "BalPerGanTmp";

// What the four engines share; the subclasses say which statement and which chart.
class TBalance
{
public:
    TBalance(TipoBalance tipo, bool pgc1990, db::Database &dbseg, db::Database &dbtmp);
    virtual ~TBalance();

    // Creates the scratch table and the trial-balance engine (levels 2, 3, 4 and the
    // sub-accounts, without regularisation and closing entries).
    void Prepara(QWidget *owner, int diseno, int nivel);
    // Adds a year's book into the working (or, with comparacion, the comparison) column.
    void Suma(int anio, const CondicionSql &condicion, bool libroB, bool comparacion);
    // Evaluates the design; desglose keeps the account detail rows.
    void Calcula(bool desglose);

    QString TablaNombre() const;
    Money Resultado, ResultadoN; // balance sheet: income minus expenses of each column

private:
    TipoBalance m_tipo;
    bool m_1990;
    db::Database &m_dbseg;
    db::Database &m_dbtmp;
    std::unique_ptr<TSumaSaldo> m_sumas;
    int m_diseno = 0;
    int m_nivel = 10;
};

class TBalSituacion : public TBalance
{
public:
    TBalSituacion(db::Database &dbseg, db::Database &dbtmp)
        : TBalance(TipoBalance::Situacion, true, dbseg, dbtmp)
    {
    }
};

class TBalSituacion2008 : public TBalance
{
public:
    TBalSituacion2008(db::Database &dbseg, db::Database &dbtmp)
        : TBalance(TipoBalance::Situacion, false, dbseg, dbtmp)
    {
    }
};

class TBalPerdidaGanancia : public TBalance
{
public:
    TBalPerdidaGanancia(db::Database &dbseg, db::Database &dbtmp)
        : TBalance(TipoBalance::PerdidaGanancia, true, dbseg, dbtmp)
    {
    }
};

class TBalPerdidaGanancia2008 : public TBalance
{
public:
    TBalPerdidaGanancia2008(db::Database &dbseg, db::Database &dbtmp)
        : TBalance(TipoBalance::PerdidaGanancia, false, dbseg, dbtmp)
    {
    }
};

// The engine of a design's chart: 1 the PGC 1990 engines, 2 and 3 the PGC 2008 ones; null
// for any other chart.
std::unique_ptr<TBalance> MotorBalance(TipoBalance tipo, int idTipo, db::Database &dbseg,
                                       db::Database &dbtmp);
