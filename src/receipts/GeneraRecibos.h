#pragma once
// The batch generation of receipts: the next receipt of every policy marked for generation
// (GenRec), computed as the receipt engine does with the batch's own commission rules,
// posted and committed together with the clearing of the policy's mark. A plain class
// without widgets; the generation window drives it.

#include "receipts/MotorRecibo.h"

#include <QHash>
#include <QString>
#include <QVector>
#include <functional>

namespace db {
struct ResultSet;
}

class GeneraRecibos
{
public:
    explicit GeneraRecibos(db::Database &base);

    int codigoMediador = CodigoMediador;
    bool pesetas = MonedaPesetas;
    QDate hoy = QDate::currentDate();
    TDCnt *contabilidad; // none: receipts are written without entries

    // A policy whose receipt could not be generated, and why; it keeps its mark.
    struct Fallo
    {
        int poliza = 0;
        QString motivo;
    };
    struct Resultado
    {
        int generados = 0;
        int total = 0;
        bool cancelado = false;
        QVector<Fallo> fallos;
    };

    // Called after each policy with the policies done and the total; false stops the run
    // there (what was committed stays).
    std::function<bool(int hechos, int total)> avance;

    // The codes of the policies marked for generation, of one insurer when compania != 0.
    QVector<int> Seleccion(int compania = 0);
    // Generates the receipts of the marked policies (of one insurer when compania != 0).
    Resultado Ejecuta(int compania = 0);

private:
    struct FilaComision
    {
        int prima = 0, gruCom = 0; // RamPri: prima; RamCom: gruCom
        QString pnct;
        double anos[8] = {};
        double comCob = 0;
        Money maxCob, minCob;
    };
    struct Producto
    {
        QString pnt;
        Money fijPol;
        QVector<FilaComision> primas, grupos;
    };
    struct Colaborador
    {
        QString comision;
        int gruCom = 0;
        double ret = 0, comisionPro = 0, comisionCar = 0;
    };

    void cargaMaestros();
    ReciboNuevo calcula(const db::ResultSet &pol, int fila, const Producto &prd,
                        const QVector<PrimaRecibo> &items);
    void escribe(const ReciboNuevo &r, int codigo);

    db::Database &m_base;
    MotorRecibo m_motor; // its commission bases
    QHash<int, Producto> m_productos;
    QHash<int, Colaborador> m_colaboradores;
    QHash<int, double> m_retCompania, m_retProveedor;
};
