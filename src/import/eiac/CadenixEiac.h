#pragma once
// TCadenixEiac, the reader of EIAC interchange files (format "39"): the check passes fill the
// policy and receipt work tables with the file's records and their incidents; the import
// passes create the products, clients, mandates, insured objects, policies, guarantees and
// receipts that are not yet recorded. The broker's rows are found again by case-insensitive
// whole-value comparison on the width they are stored with, so that a later import of the
// same data finds what an earlier one added.

#include "import/CadenixLector.h"
#include "import/eiac/NodoEiac.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QSet>
#include <QVariantList>
#include <functional>
#include <memory>
#include <optional>

class TAltasCadenix;
namespace db {
class Database;
class Error;
class PagedUnits;
class Transaction;
} // namespace db

class TCadenixEiac : public TCadenixLector
{
public:
    TCadenixEiac();
    ~TCadenixEiac() override;

    bool TienePolizas() const override { return true; }

    static db::TableDef TablaRecibos();
    static db::TableDef TablaPolizas();
    void CrearTablaRecibos();
    void CrearTablaPolizas();

    // A record as its work row stores it; Registro refilled.
    struct FilaRecibo
    {
        QString polCia, aplica, recCia;
    };
    FilaRecibo LeerRecibo(const TNodoEiac &recibo);
    QString LeerPoliza(const TNodoEiac &poliza); // PolCia as stored

    void ComprobarRecibos(const QString &fichero, const QString &compania) override;
    void ComprobarPolizas(const QString &fichero, const QString &compania) override;
    bool ImportarRecibos(const QString &fichero, const QString &compania,
                         const QDate &cargo) override;
    bool ImportarPolizas(const QString &fichero, const QString &compania,
                         const QDate &cargo) override;

    // True when the policy work table's first row of exactly that number was accepted.
    bool PolizaAceptada(const QString &numero);

    // Parties.
    int ImportarPersona(const TNodoEiac &tomador, const QDate &fecha);
    int ImportarPersonaFisica(const TNodoEiac &persona, const QDate &fecha);
    int ImportarPersonaJuridica(const TNodoEiac &persona, const QDate &fecha);
    int ImportarConductor(const TNodoEiac &conductor, const QDate &fecha);
    int ImportarMandato(const TNodoEiac &cuenta, int cliente);
    int BuscarPais(const QString &nombre);
    int BuscarIdioma(const QString &nombre);
    int BuscarProvincia(int pais, const QString &codigo);
    int BuscarPoblacion(int provincia, const QString &nombre);

    // Product and guarantees.
    int BuscarRamo(const TNodoEiac &datosRamo, const QString &compania);
    void GrabarCoberturas(const std::vector<TNodoEiac> &riesgos, int poliza, int ramo,
                          const QDate &alta);

    // The insured object of the policy's first risk, found or added; 0 without a client.
    int ImportarRiesgo(const std::vector<TNodoEiac> &riesgos, int cliente, const QDate &fecha);
    // The policy row with its drivers, replaced policy and guarantees; an existing number
    // writes nothing. Answers the policy's code.
    int GrabarPoliza(const TNodoEiac &poliza, int cliente, int mandato, int patrimonio,
                     int compania, int ramo);

    // A policy of the file with its product, client, mandate, insured object and guarantees:
    // the rows it lacks added. Answers the policy's code.
    int ImportaPoliza(const TNodoEiac &poliza, const QString &compania, int cia);
    // The same without writing anything: throws what the import of the policy would throw.
    // The check pass refuses such a policy with an incident, so that a file that passes the
    // check imports whole.
    void EnsayaPoliza(const TNodoEiac &poliza, const QString &compania);

    // Forgets the rows found so far (a failed unit may have taken back what was added).
    void OlvidaBusquedas();

    // An import pass: the file checked whole (nothing is written from a file that is not XML),
    // then each of its objects of that element name handled by `trata` in turn, which writes
    // through EnUnidad and tells the object's number as far as it read it. A failure ends the
    // pass naming the object's place and number (`que`: "póliza nº "); the units written
    // before it stay.
    void ImportaObjetos(const QString &fichero, const char *clase, const QString &que,
                        const std::function<void(const TNodoEiac &, QString &numero)> &trata);
    // One object's rows as a whole unit, committed with its page; counted as imported when
    // `escribe` says it wrote it.
    void EnUnidad(const std::function<bool()> &escribe);

protected:
    db::Database &base() const { return *Entorno.base; }
    TAltasCadenix &altas();
    // The code of the first row (lowest code) whose fields equal the values, ignoring case,
    // texts compared as the columns store them; 0 when none.
    int busca(const QString &tabla, const QString &codigo, const QStringList &campos,
              const QVariantList &valores);
    // Records a row just added, for later searches.
    void anota(const QString &tabla, const QStringList &campos, const QVariantList &valores,
               int codigo);
    // The next code of the table. While a policy is tried nothing is written, and the tries
    // of a check pass take the code the first one read.
    int siguiente(const QString &tabla, const QString &campo);
    // Inserts a row (texts cut to their columns' widths).
    void inserta(const QString &tabla, const std::vector<std::pair<QString, QVariant>> &campos);
    // Updates the row with that code.
    void actualiza(const QString &tabla, const QString &codigo, int valor,
                   const std::vector<std::pair<QString, QVariant>> &campos);
    // The client's row as a policy's mandate and insured object read it (Nif, Cliente, Fecha,
    // Nombre, Sexo, Estado, FechaNac, Via, Direccion, Postal, Poblacion, Provincia, IDPais),
    // read once for both; no row when there is no such client. Read again after any client
    // is changed and in each unit; a client the unit adds is taken from what it wrote.
    const db::ResultSet &filaCliente(int cliente);

private:
    struct Indice;
    // Keeps the client row just inserted (with its Codigo) as filaCliente would read it.
    void recuerdaFilaCliente(const std::vector<std::pair<QString, QVariant>> &campos);
    Indice &indice(const QString &tabla, const QString &codigo, const QStringList &campos);
    QString clave(const QString &tabla, const QStringList &campos, const QVariantList &valores);
    QString claveDeFila(const QString &tabla, const QStringList &campos,
                        const QVector<QVariant> &fila);
    int importaPersona(const TNodoEiac &persona, const QDate &fecha, int clase);

    std::unique_ptr<TAltasCadenix> m_altas;
    db::PagedUnits *m_paginas = nullptr; // of the import pass running
    bool m_ensayo = false;               // EnsayaPoliza running: nothing is written
    QSet<int> m_clientesEnsayo;          // the codes of the clients the try pretends to add
    QHash<QString, std::shared_ptr<Indice>> m_indices;
    QHash<QString, int> m_siguientes;                           // the tries' next codes, by table
    std::optional<std::pair<int, db::ResultSet>> m_filaCliente; // what filaCliente read
};

// Where an object of the file is: its place among the children of Objetos (from 1) and the
// line it starts on ("Registro 3, línea 12").
QString UbicacionEiac(const TFicheroEiac &fichero);
// Called while handling e, an error met on the object at that place (and of that number, when
// known: "póliza nº 123"): the file's error again, naming the place. An engine error goes on
// as it is.
[[noreturn]] void ErrorEnObjetoEiac(const db::Error &e, const QString &ubicacion,
                                    const QString &numero = QString());

// The amounts and dates of a receipt (its DatosRecibo) that the import takes: the charges of
// each class (CO, AR, CN, CL, IM, IP, RE, NI; a class twice keeps the last), the broker's gross
// and net commission (the last ME), the net and the total premium, the effect and due date.
struct ImportesReciboEiac
{
    static constexpr const char *kCargos[8] = {"CO", "AR", "CN", "CL", "IM", "IP", "RE", "NI"};
    Money cargos[8], bruta, liquida, prima, total;
    QDate efecto, vto;
};
ImportesReciboEiac LeeImportesReciboEiac(const TNodoEiac &datosRecibo);
// The net (0 without the element) and total premium of a policy.
struct ImportesPolizaEiac
{
    Money prima, total;
};
ImportesPolizaEiac LeeImportesPolizaEiac(const TNodoEiac &poliza);
// Both: an empty or absent amount is 0; a text that is not an amount (a date that is no date)
// throws db::Error naming its element. The check passes refuse such a record with an
// incident, so that nothing of it is imported.

// The date (whole number) of the element at that path below padre; a text that is none throws
// the conversion error naming the element ("elemento Entidad: 'x' no es ...").
QDate FechaDeEiac(const TNodoEiac &padre, const QString &ruta);
int EnteroDeEiac(const TNodoEiac &padre, const QString &ruta);

// A text as a column of that table stores it (cut to its width, no trailing blanks).
QString TextoColumna(const QString &tabla, const QString &campo, const QString &texto);
// An amount of the file as a guarantee's value shows it: the decimal comma and the euro sign.
QString ValorGarantiaEiac(const QString &importe);
// The policy's payment period from the days between a receipt's dates (months by 30.4375
// days, halves to even): M, B, T, C, S; A for any other number of months.
QString ForPagoEiac(const QDate &efecto, const QDate &vencimiento);
// The policy year of a receipt: 1 before the policy's start, at least 1.
int EmisionEiac(const QDate &altaPoliza, const QDate &efecto);
