#pragma once
// TDMCur, the lookup module: the master and detail tables that the lookups of every window
// read, kept open while the main window exists, and the display names computed from them.

#include <QObject>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>

namespace db {
class Database;
class Table;
} // namespace db

class TDMCur : public QObject
{
    Q_OBJECT
public:
    // The tables are opened on the database (DBSEG) the first time each is asked for.
    explicit TDMCur(db::Database &base, QObject *owner = nullptr);
    ~TDMCur() override; // closes the tables in their order

    // The component names in their order ("Profesion", "Idioma", ... "CorrespoDetalle").
    static const QStringList &Componentes();
    // The table behind a component ("Colaborador" -> "subagent"); empty when unknown.
    static QString TablaDe(const QString &componente);

    // The open table of a component; throws db::Error for an unknown name and lets the
    // engine's error through when the table cannot be opened.
    db::Table &Tabla(const QString &componente);
    // Opens every table in order (what the module did at creation).
    void AbreTodas();

    db::Table &Cliente() { return Tabla(QStringLiteral("Cliente")); }
    db::Table &Patrimonio() { return Tabla(QStringLiteral("Patrimonio")); }
    db::Table &ClienteMandato() { return Tabla(QStringLiteral("ClienteMandato")); }

    // Display names.
    static QString ContinenteNombre(int continente);
    static QString MotivoTipoNombre(const QString &tipo);
    static QString PatrimonioTipoNombre(const QString &tipo);
    static QString PatrimonioNombre(const QString &tipo, const QString &patrimonio,
                                    const QString &matRef, const QString &via,
                                    const QString &direccion, const QString &postal);
    static QString PolizaCertificado(const QString &poliza, const QString &certificado);

private:
    db::Database &m_base;
    std::map<QString, std::unique_ptr<db::Table>> m_tablas;
    QStringList m_abiertas; // in the order they were opened
};

extern TDMCur *DMCur; // created by the main window when it is first shown
