#pragma once
// Closing a fiscal year and its reversal, as batch jobs over the year's chart: the
// regularisation of groups 6 and 7 into 129, the closing entry, and the next year's opening
// entry; the reversal takes the two entries away again. Each is one unit of work on the data
// connection across the year's sets, the next year's sets and their Empresa rows: a failure
// leaves every set as it was (a next-year set the closing created is removed again).

#include "core/Ejercicio.h"

#include <QString>
#include <functional>

class TCierreEjercicio
{
public:
    explicit TCierreEjercicio(db::Database &dbseg) : m_seg(dbseg) {}

    // Progress of the job (position, maximum, text); null for none.
    ProgresoEjercicio Progreso;
    // Called at each named step ("regularizacion", "cierre", "apertura" ...): a test makes the
    // job fail there.
    std::function<void(const QString &paso)> AlPaso;

    // Why anio may not be closed, read now: it has no set, one of its sets is closed already,
    // or the next year's set of the same kind is (a closed year takes no opening, accounts or row
    // from another year's closing). Empty when it may.
    QString Rechazo(int anio);
    // Why the closing of anio may not be reversed, read now: it has no set, or its automatic set
    // is open ("El ejercicio 2026 no está cerrado."). Empty when it may.
    QString RechazoInversion(int anio);
    // Closes the open automatic set of anio and its manual set when it exists (the manual set
    // first), writing the next year's openings. Amounts in pesetas before 2002. A closing that
    // Rechazo refuses, before or under the sets' locks in the unit, throws TRechazoEjercicio
    // with its words and changes nothing.
    void Cierra(int anio);
    // Deletes the regularisation and closing entries of anio's sets (manual first), clears
    // the monthly totals of 129 and opens the sets again. An automatic set found open throws
    // TRechazoEjercicio and changes nothing; an open manual set is left as it is.
    void Invierte(int anio);

    // The special accounts, cut to a set's sub-account length.
    static QString Cuenta129(int nivel) { return QStringLiteral("129000000000").left(nivel); }
    static QString Cuenta120(int nivel) { return QStringLiteral("120000000000").left(nivel); }
    static QString Cuenta121(int nivel) { return QStringLiteral("121000000000").left(nivel); }

private:
    struct Pasada;
    void pasada(Pasada &p);
    void paso(const QString &nombre, int posicion, int maximo, const QString &texto);

    db::Database &m_seg;
};
