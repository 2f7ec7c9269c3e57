#pragma once
// TDDoc, the merge-field module: every record kind's fixed vocabulary of fields by name
// (CliNombre, PolPoliza, MemEmpresa...), read from the record opened and from the related
// records its opening chain brings in; and the register row a sending writes.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <vector>

// One table of the vocabulary (see CamposDDoc.cpp).
struct TablaDDoc
{
    const char *prefijo, *tabla, *etiqueta, *campos, *columnas, *busquedas, *calculados, *ocultos;
};
const std::vector<TablaDDoc> &TablasDDoc();

class TDDoc
{
public:
    TDDoc();  // opens the register row and the letterhead; one instance at a time
    ~TDDoc(); // closes every table

    // The master table and key field of a merge record type (1 Cli ... 23 Man); empty for
    // a type that does not exist.
    static QString PrefijoDeTipo(int tipo);
    static QString ClaveDeTipo(int tipo);

    // Opens the master of a record type on the row of that key, with its chain of related
    // tables; false for an unknown type.
    bool AbreTipo(int tipo, const QVariant &clave);
    // Opens a table by its prefix on the row whose campo equals valor, with its chain.
    void Abre(const QString &prefijo, const QString &campo, const QVariant &valor);
    // Closes every table but the register and the letterhead.
    void CierraTodo();
    bool Abierta(const QString &prefijo) const;

    // A merge field: a field of the module whose table is open (names compare without case).
    bool EsCampo(const QString &nombre) const;
    bool EsMemo(const QString &nombre) const;
    // The field's edit text; empty when it is not a field or its table has no row.
    QString Texto(const QString &nombre) const;
    // The record kind a table stands for ("Cliente - Tomador"; "No" for internal tables).
    static QString NombreTipo(const QString &prefijo);
    // The names of a table's fields, in their order.
    static QStringList Campos(const QString &prefijo);

    // The register row being prepared (columns of RegCom): number 0, today, now, the
    // current user, every link 0 but Ins.
    QVariantMap Reg;
    void NuevoReg();
    // Stores Reg with the next register number (inside the caller's transaction, if any);
    // answers the number.
    int GuardaReg();

private:
    struct Fila
    {
        bool abierta = false;
        bool conFila = false;
        QVariantMap valores; // column (lower case) -> value
    };
    const TablaDDoc *Tabla(const QString &prefijo) const;
    void Lee(const QString &prefijo, const QString &campo, const QVariant &valor);
    void Enlaza(const QString &prefijo);
    QString TextoCampo(const QString &prefijo, const QString &nombre) const;
    QVariant Columna(const QString &prefijo, const QString &columna) const;
    QString Calculado(const QString &prefijo, const QString &nombre) const;

    QHash<QString, Fila> m_filas; // by prefix
    QStringList m_abriendo;       // tables whose chain is being opened
};

// The instance of the sending window or dialog that is open; nullptr when none.
extern TDDoc *DDoc;
