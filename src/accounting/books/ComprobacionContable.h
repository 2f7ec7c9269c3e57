#pragma once
// "Comprobar gestión y contabilidad": for one fiscal year, the management documents of the
// ticked groups are compared with the entries the posting module keeps for them (TD, ND);
// a missing or wrong entry is posted again through the same TDCnt call the business uses,
// each re-posting and the removal of the old entry in one unit of work. A complete check
// (every group, not only modified entries) also removes the automatic and invoice entries
// no document claims. Entries without lines, lines without entry and unbalanced entries
// are handled on every run. What was found and done is gathered in Informe.

#include "platform/db/Database.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class TDCnt;

class TComprobacionContable
{
public:
    static constexpr int kGrupos = 14;
    // The check list's items, in run order.
    static const QStringList &Grupos();

    // The books of anio must already be the open set of cnt; pesetas: amounts compared in
    // whole pesetas (years before 2002), else cents.
    TComprobacionContable(TDCnt &cnt, int anio, bool soloModificados,
                          const std::array<bool, kGrupos> &grupos, bool pesetas);

    // Whether the run covers everything: all groups ticked, not only modified entries.
    bool Completa() const;
    // Steps of the total bar.
    int PasosTotales() const;

    // One step of the total bar.
    std::function<void()> PasoTotal;
    // The partial bar: (position, maximum, the step's text).
    std::function<void(int, int, const QString &)> Parcial;
    // Asked at every record; true stops the run.
    std::function<bool()> Detener;

    // Runs the steps; false when Detener stopped it. Database errors propagate, with what
    // was confirmed so far kept.
    bool Ejecuta();

    QStringList Informe;

    // Documents, journal headers and charges read a statement at a time, so that the run's
    // memory is a page whatever the year holds (the tests make it small, so that their few
    // documents and entries cross pages).
    static inline int Pagina = 50000;

private:
    struct Grupo;
    struct Entrada;
    class Cache;
    struct Prueba;

    void cabecera(const QString &texto);
    void paso(const QString &titulo, const QString &texto, int registros);
    void registro(int i);
    void cuenta(int n, const QString &uno, const QString &varios);

    // Deletes the headers the statement selects (their lines are left to the lines' step).
    void borraAsientos(const QString &titulo, const QString &sql, const db::Params &params = {});
    void preparaDiario();
    void asientosSinApuntes();
    void asientosNoRelacionados();
    void apuntesSinAsiento();
    void descuadrados();
    void grupo(const Grupo &g);
    Grupo define(int g);

    Money mon(Money euros) const;

    TDCnt &m_cnt;
    int m_anio;
    bool m_solo;
    std::array<bool, kGrupos> m_grupos;
    bool m_pesetas;
    QDate m_ini, m_fin;
    int m_parcial = 0, m_maximo = 0;
    QString m_texto;
};
