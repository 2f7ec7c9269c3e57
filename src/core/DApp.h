#pragma once
// TDApp, the application data module: the shared databases of the run (DBSEG, the data
// directory; DBTMP, the workstation's private scratch database) and the small record
// helpers every window uses.

#include "platform/db/Database.h"
#include "platform/sys/Money.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <memory>

class TDApp
{
public:
    TDApp();
    ~TDApp(); // closes both databases and every dataset still open on them

    // Connects DBSEG to the data directory (SQLite, or the PostgreSQL server named in
    // [BaseDatos] of Tramonta.ini) and DBTMP to the private folder. Answers whether DBSEG is
    // connected; connection errors propagate as db::ConnectionError.
    bool Conecta();
    // Connects to explicit locations (what Conecta does once it has read the settings).
    bool ConectaA(const db::Location &datos, const db::Location &privado);
    // Where the data directory's database lives: [BaseDatos] of its Tramonta.ini names a
    // PostgreSQL server; otherwise the SQLite file in the folder itself.
    static db::Location UbicacionDatos(const QString &dirDatos);

    db::Database &Base() { return *m_base; }   // DBSEG
    db::Database &DBTemp() { return *m_temp; } // DBTMP

    // Sessions connected to the data now; 1 means this program is alone.
    int CuentaUsuariosBDE();
    // Removes the lock and presence entries left behind by sessions that no longer exist.
    void BorraBloqueos();

    // SELECT Count(*) FROM table WHERE field = value [extra]; value is bound. The extra
    // line ("AND FecBaja is null") is program text, never user input.
    int CuentaRegistros(const QString &table, const QString &field, const QVariant &value,
                        const QString &extra = {}, const db::Params &extraParams = {});
    // SELECT Count(*) FROM table <whereClause> ("WHERE ..." written by the program).
    int CuentaRegistrosDonde(const QString &table, const QString &whereClause,
                             const db::Params &params = {});
    void BorraRegistros(const QString &table, const QString &field, const QVariant &value);

    // Appends one row to the communications register.
    void AnotaComunicado(const QString &direccion, const QString &campoEnlace, int idEnlace,
                         int tipo, int medio, const QString &asunto, const QString &comentario,
                         const QString &destino, const QString &estado,
                         const QString &campoExtra = {}, int idExtra = 0);
    // Deletes a register row with its document rows and files.
    void BorraComunicado(int codigo);

    // The receipt engine and the policy's receipts (src/receipts): the next receipt of a
    // policy (0 when the policy or its product is missing), the policy's period and annual
    // amounts from its latest periodic receipt, and the cover-overlap test of a receipt.
    int CreaRecibo(int poliza);
    void ActualizaPrimaAnual(int poliza);
    bool ExisteReciboSolapado(int poliza, int recibo, const QString &tipRec, const QString &sitA,
                              Money total, bool excluirCobertura, const QDate &efecto,
                              const QDate &vto);

    // A new open claim from its policy (src/claims), saved at once; 0 when no policy has
    // that code.
    int CreaSiniestro(int poliza);

private:
    std::unique_ptr<db::Database> m_base;
    std::unique_ptr<db::Database> m_temp;
};

extern TDApp *DApp; // the one instance of the run (created by the start-up)

// The refusal of a shared settings file (fichero) whose PostgreSQL connection carries a
// password: it says where the password goes instead.
QString MensajeConexionConClave(const QString &fichero);

// Highest value of field in table plus one (1 for an empty table), on DBSEG. Call it inside
// the inserting transaction.
int SiguienteCodigo(const QString &table, const QString &field);
