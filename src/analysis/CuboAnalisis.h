#pragma once
// The pivot of the analysis windows: the rows of an aggregated query summed into cells by
// their dimensions (a date dimension binned by month), with the rows' and columns' totals,
// any dimension moved between rows and columns or left out, and one summary shown at a time.
// A cube that would need more memory than the capacity set at start is refused.

#include "platform/db/Database.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <QStringList>
#include <map>
#include <vector>

struct DimensionCubo
{
    QString titulo; // "Compañía"
    QString campo;  // "Compania"
    bool porMes = false;
    // A code shown by its name: the table ("Compania") and its name field ("Compania"); the
    // text for code 0 when that code means no party.
    QString tabla, campoNombre, textoCero;
};

struct ResumenCubo
{
    QString titulo; // "Total facturado"
    QString campo;  // "Total"
};

enum class EjeCubo { Filas, Columnas, Inactiva };

// The memory the pivot may take: the available physical memory (at most 2 GiB) plus half the
// available swap (at most 2 GiB), at most 2 GiB, as the system reports them at start.
qint64 CalculaCapacidadCubo();
qint64 CapacidadCubo();
void EstableceCapacidadCubo(qint64 bytes); // tests inject a small one

// The refusal of a cube that passes the capacity.
extern const char *const kCapacidadCuboBaja;

class TCuboAnalisis : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TCuboAnalisis(QObject *parent = nullptr);

    // maxCeldas: the most cells the cube may hold (0: no limit of its own).
    void Define(const std::vector<DimensionCubo> &dimensiones,
                const std::vector<ResumenCubo> &resumenes, int maxCeldas = 0);
    // Sums the rows; throws db::Error with kCapacidadCuboBaja when they do not fit.
    void Carga(const db::ResultSet &filas);
    void Vacia();
    bool Activo() const { return m_activo; }

    int ResumenActual() const { return m_resumen; }
    void SetResumenActual(int i);
    EjeCubo Eje(int dimension) const { return m_ejes[dimension]; }
    void SetEje(int dimension, EjeCubo eje);
    // Rows become columns and columns rows.
    void Intercambia();
    const std::vector<DimensionCubo> &Dimensiones() const { return m_dims; }
    const std::vector<ResumenCubo> &Resumenes() const { return m_res; }

    // The grid: a heading per row and column key, the last row and column the totals.
    QStringList TitulosFilas() const;
    QStringList TitulosColumnas() const;
    double Valor(int fila, int columna) const; // totals included

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

    // A dimension's value as the grid shows it ("marzo" for a month, a party's name for its
    // code once the names are given; the code itself when its row is missing).
    QString TextoValor(int dimension, const QVariant &v) const;
    // The codes of a dimension present in the cube, and their names.
    QList<qint64> Codigos(int dimension) const;
    void PonNombres(int dimension, const QHash<qint64, QString> &nombres);

private:
    using Clave = std::vector<QVariant>;
    struct MenorClave
    {
        bool operator()(const Clave &a, const Clave &b) const;
    };
    void recompone();
    Clave clave(const Clave &celda, EjeCubo eje) const;

    std::vector<DimensionCubo> m_dims;
    std::vector<ResumenCubo> m_res;
    std::vector<EjeCubo> m_ejes;
    int m_maxCeldas = 0;
    int m_resumen = 0;
    bool m_activo = false;
    std::map<Clave, std::vector<double>, MenorClave> m_celdas;
    // The grid as shown now.
    std::vector<Clave> m_filas, m_columnas;
    std::vector<std::vector<double>> m_valores; // [fila][columna], totals last
    bool m_variosAnios = false;
    std::vector<QHash<qint64, QString>> m_nombres; // by dimension
};
