#pragma once
// The statistical-accounting figures of a year (or its first half) from the annual premiums
// table: the intermediated portfolio (model 2.1.1), the volume by insurer and the non-life
// and life lines of business (models 2.2 and 2.3), written into the workstation's scratch
// tables modelo211, modeloAse, modelo22 and modelo23.

#include <QDate>
#include <functional>

namespace db {
class Database;
}

class TInfEstContable
{
public:
    enum Informacion { Anual = 0, Semestre1 = 1, Semestre2 = 2 };

    TInfEstContable(db::Database &base, db::Database &temp);

    // Called after each step (31 in all).
    std::function<void(int paso)> Avance;

    // neta: the premium is Prima + Bonifica; otherwise the receipts' total.
    void GenerarModelos(int ejercicio, Informacion informacion, bool neta);

    // The year the window proposes on a day: that year from ISO week 40 on, else the one
    // before.
    static int EjercicioPropuesto(const QDate &hoy);

private:
    void paso();
    db::Database &m_base;
    db::Database &m_temp;
    int m_paso = 0;
};
