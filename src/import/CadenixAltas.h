#pragma once
// The broker's records that an insurer's policy file creates (towns, clients, insured
// objects, policies): each found first by its natural key, added with the next code when
// missing. The policy imports call these inside one transaction per policy.

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3;
namespace db {
class Database;
}

using TCamposCadenix = std::vector<std::pair<QString, QVariant>>;

class TAltasCadenix
{
public:
    explicit TAltasCadenix(db::Database &base);

    db::Database &base() { return m_base; }
    // The highest value of the field plus 1, or 1 for an empty table.
    int Siguiente(const QString &tabla, const QString &campo);
    // Adds a row of those values.
    void Inserta(const QString &tabla, const TCamposCadenix &campos);

    // A pass that writes many objects, each its own unit committed a page at a time: while it
    // runs on SQLite (a file on this machine), rows go straight to the library, bound
    // natively, through statements prepared once for the pass, as the batch writers send
    // theirs; elsewhere, and on PostgreSQL, through the engine. TerminaPasada finalises the
    // statements: before the pass's last commit, and on its failure.
    void EmpiezaPasada();
    void TerminaPasada();
    // Runs natively, inside a pass on SQLite, the statement of that key (sql made the first
    // time) with the values of those columns of the table, texts cut to the columns' widths;
    // false elsewhere (the caller goes through the engine).
    bool EscribeNativo(const QString &clave, const QString &tabla, const QStringList &columnas,
                       const std::function<QString()> &sql, const std::vector<QVariant> &valores);
    // The table as a native statement names it (also in a set of books attached to another).
    QString TablaNativa(const QString &tabla) const;
    // The first column of the first row of a query; none when it returns no row.
    std::optional<int> Entero(const QString &sql, const TCamposCadenix &params = {});
    // The language "Español" (0 when the table lacks it), read once.
    int IdiomaEspanol();
    // A code found or created once in the run under that key (a branch, a guarantee): later
    // asks answer it without reading again. An error ends the run, so nothing remembered
    // outlives a rolled-back unit.
    int Recuerda(const QString &clave, const std::function<int()> &busca);

    // A client by its NIF as written; a new one takes every field of its row (Codigo is
    // added). Answers the client's code and whether it was added.
    struct Cliente
    {
        int codigo = 0;
        bool nuevo = false;
        QString via, direccion, postal;
        int perFisJur = 0;
    };
    Cliente BuscaOCreaCliente(const QString &nif, const TCamposCadenix &nuevo);

    // An insured object of the client and kind: by plate when there is one, otherwise by
    // description (ignoring case when asked). A new one takes the fields given beside the
    // search's and the zero defaults of the kinds' own columns.
    int BuscaOCreaPatrimonio(int cliente, const QString &tipo, const QString &matricula,
                             const QString &descripcion, bool sinMayusculas,
                             const TCamposCadenix &nuevo);

private:
    // An INSERT of a table and list of fields, with each field's text width (0: not cut).
    struct Forma
    {
        QString sql;
        std::vector<int> anchos;
    };
    const Forma &forma(const QString &tabla, const TCamposCadenix &campos);

    struct Sentencia;

    db::Database &m_base;
    sqlite3 *m_paseNativo = nullptr; // during a pass on SQLite: the library's connection
    QHash<QString, std::shared_ptr<Sentencia>> m_sentencias; // of the pass: by kind, table, fields
    std::optional<int> m_idioma;
    QHash<QString, int> m_recuerdos;
    QHash<QString, Forma> m_formas; // by table and field names
};
