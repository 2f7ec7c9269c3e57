/*
 * Adds up the rows of a result set in cells keyed by their dimension values and presents them as a
 * table model with a totals row and a totals column. Define sets the dimensions and summaries,
 * Carga fills m_celdas, and recompone derives from it the keys and values on show. Changing an
 * axis or the summary goes through recompone again without reading the data anew. Codigos lists
 * the codes to be named and PonNombres takes their names, after Define, which clears them.
 */
#include "CuboAnalisis.h"

#include "platform/db/Errors.h"

#include <QFile>
#include <QFont>
#include <QLocale>
#include <algorithm>
#include <set>

const char *const kCapacidadCuboBaja =
    "La capacidad (Capacity) del Cubo de Decisiónes es baja. Por favor, desactive las "
    "dimensiones o cambie el DataSet.";

namespace {

constexpr qint64 kMaximo = 2147483647;

qint64 &capacidad()
{
    // Memory is measured on the first call and then kept; returning a reference lets
    // EstableceCapacidadCubo replace the figure for every cube in the process.
    static qint64 c = CalculaCapacidadCubo();
    return c;
}

// A value of /proc/meminfo in bytes, 0 when missing.
qint64 Memoria(const QByteArray &clave)
{
    QFile f(QStringLiteral("/proc/meminfo"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "SwapFree: 2048 kB" is cut after the colon and its first word multiplied by
    // 1024, giving 2097152.
    for (const QByteArray &linea : f.readAll().split('\n'))
        if (linea.startsWith(clave + ':'))
            return linea.mid(clave.size() + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return 0;
}

// What a cell costs: its key and one number per summary, with the map's own overhead.
qint64 CosteCelda(int dimensiones, int resumenes)
{
    return 64 + qint64(dimensiones) * 32 + qint64(resumenes) * 8;
}

QDate ComoFecha(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    // Text is read by its first ten characters, so "2024-05-17 10:30:00" gives 17 May 2024; what
    // does not parse gives an invalid date, which Carga stores as a null.
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

qint64 CalculaCapacidadCubo()
{
    const qint64 fisica = std::min(Memoria("MemAvailable"), kMaximo);
    const qint64 paginacion = std::min(Memoria("SwapFree"), kMaximo) / 2;
    // The parts are capped before adding and the sum again: 1.5 GiB available plus half of 1 GiB
    // of free swap would be 2147483648 and stays at 2147483647.
    return std::min(fisica + paginacion, kMaximo);
}

qint64 CapacidadCubo()
{
    return capacidad();
}

void EstableceCapacidadCubo(qint64 bytes)
{
    capacidad() = bytes;
}

bool TCuboAnalisis::MenorClave::operator()(const Clave &a, const Clave &b) const
{
    // The first differing coordinate decides, with nulls before other values, so rows and columns
    // without a value are listed first.
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
        const QVariant &x = a[i], &y = b[i];
        if (x.isNull() != y.isNull())
            return x.isNull();
        const int c = QVariant::compare(x, y) == QPartialOrdering::Less      ? -1
                      : QVariant::compare(x, y) == QPartialOrdering::Greater ? 1
                                                                             : 0;
        if (c != 0)
            return c < 0;
    }
    return a.size() < b.size();
}

TCuboAnalisis::TCuboAnalisis(QObject *parent) : QAbstractTableModel(parent) {}

void TCuboAnalisis::Define(const std::vector<DimensionCubo> &dimensiones,
                           const std::vector<ResumenCubo> &resumenes, int maxCeldas)
{
    beginResetModel();
    m_dims = dimensiones;
    m_res = resumenes;
    m_maxCeldas = maxCeldas;
    // The date goes across, the parties down; any further dimension down as well.
    m_ejes.assign(m_dims.size(), EjeCubo::Filas);
    const auto fecha =
        std::find_if(m_dims.begin(), m_dims.end(), [](const DimensionCubo &d) { return d.porMes; });
    // The first porMes dimension goes across. Without one the second dimension takes its place,
    // and if there is no second, the columns have one empty key.
    if (fecha != m_dims.end())
        m_ejes[fecha - m_dims.begin()] = EjeCubo::Columnas;
    else if (m_dims.size() > 1)
        m_ejes[1] = EjeCubo::Columnas;
    m_resumen = 0;
    m_celdas.clear();
    m_nombres.assign(m_dims.size(), {});
    m_activo = false;
    endResetModel();
    // recompone opens its own model reset, so it has to come after endResetModel.
    recompone();
}

void TCuboAnalisis::Vacia()
{
    m_celdas.clear();
    m_activo = false;
    recompone();
}

void TCuboAnalisis::Carga(const db::ResultSet &filas)
{
    std::vector<int> cd, cr;
    for (const auto &d : m_dims)
        cd.push_back(filas.columnIndex(d.campo));
    for (const auto &r : m_res)
        cr.push_back(filas.columnIndex(r.campo));
    // The cells are built in a local map and moved into the member at the end, so a capacity error
    // leaves the previous contents standing.
    std::map<Clave, std::vector<double>, MenorClave> celdas;
    const qint64 coste = CosteCelda(int(m_dims.size()), int(m_res.size()));
    std::set<int> anios;
    for (int i = 0; i < filas.rows.size(); ++i) {
        Clave k;
        for (size_t d = 0; d < m_dims.size(); ++d) {
            QVariant v = cd[d] >= 0 ? filas.rows[i][cd[d]] : QVariant();
            if (m_dims[d].porMes) {
                const QDate f = ComoFecha(v);
                // A valid date becomes the first of its month, which puts 3 and 17 May 2024 into
                // one cell; the same month of different years remains apart.
                v = f.isValid() ? QVariant(QDate(f.year(), f.month(), 1)) : QVariant();
                if (f.isValid())
                    anios.insert(f.year());
            }
            k.push_back(v);
        }
        auto [it, nueva] = celdas.try_emplace(k);
        if (nueva) {
            it->second.assign(m_res.size(), 0.0);
            // The limits are checked when a key first appears, as adding to an existing cell takes
            // no more memory; with m_maxCeldas at 0 just the memory limit applies.
            if ((m_maxCeldas > 0 && int(celdas.size()) > m_maxCeldas) ||
                qint64(celdas.size()) * coste > CapacidadCubo())
                throw db::Error(QString::fromUtf8(kCapacidadCuboBaja));
        }
        for (size_t r = 0; r < m_res.size(); ++r)
            if (cr[r] >= 0)
                it->second[r] += filas.money(i, cr[r]).toDouble();
    }
    m_celdas = std::move(celdas);
    m_variosAnios = anios.size() > 1;
    m_activo = !m_celdas.empty();
    recompone();
}

void TCuboAnalisis::SetResumenActual(int i)
{
    if (i < 0 || i >= int(m_res.size()))
        return;
    m_resumen = i;
    recompone();
}

void TCuboAnalisis::SetEje(int dimension, EjeCubo eje)
{
    m_ejes[dimension] = eje;
    recompone();
}

void TCuboAnalisis::Intercambia()
{
    for (EjeCubo &e : m_ejes)
        if (e == EjeCubo::Filas)
            e = EjeCubo::Columnas;
        else if (e == EjeCubo::Columnas)
            e = EjeCubo::Filas;
    recompone();
}

TCuboAnalisis::Clave TCuboAnalisis::clave(const Clave &celda, EjeCubo eje) const
{
    // The order of the dimensions is kept, which Titulo relies on. A dimension on neither axis is
    // left out, so cells that differ only in it are added together by recompone.
    Clave k;
    for (size_t d = 0; d < m_dims.size(); ++d)
        if (m_ejes[d] == eje)
            k.push_back(celda[d]);
    return k;
}

void TCuboAnalisis::recompone()
{
    beginResetModel();
    std::map<Clave, std::map<Clave, double, MenorClave>, MenorClave> suma;
    std::set<Clave, MenorClave> columnas;
    for (const auto &[k, v] : m_celdas) {
        const Clave f = clave(k, EjeCubo::Filas), c = clave(k, EjeCubo::Columnas);
        suma[f][c] += m_res.empty() ? 0.0 : v[m_resumen];
        columnas.insert(c);
    }
    m_filas.clear();
    m_columnas.assign(columnas.begin(), columnas.end());
    m_valores.clear();
    std::vector<double> totalColumnas(m_columnas.size() + 1, 0.0);
    // columnas gathers the keys of all rows, so a row lacking one gets 0 there. With A at 10 and
    // 5, and B at 7 in the second column alone, the rows become 10, 5, 15 and 0, 7, 7, and the
    // totals row 10, 12, 22.
    for (const auto &[f, fila] : suma) {
        m_filas.push_back(f);
        std::vector<double> v(m_columnas.size() + 1, 0.0);
        for (size_t c = 0; c < m_columnas.size(); ++c) {
            const auto it = fila.find(m_columnas[c]);
            if (it != fila.end())
                v[c] = it->second;
            v.back() += v[c];
            totalColumnas[c] += v[c];
        }
        totalColumnas.back() += v.back();
        m_valores.push_back(std::move(v));
    }
    m_valores.push_back(std::move(totalColumnas));
    endResetModel();
}

QString TCuboAnalisis::TextoValor(int dimension, const QVariant &v) const
{
    if (v.isNull() || !v.isValid())
        return QStringLiteral("(vacío)");
    if (m_dims[dimension].porMes) {
        const QDate f = ComoFecha(v);
        const QString mes =
            QLocale(QLocale::Spanish, QLocale::Spain).standaloneMonthName(f.month());
        return m_variosAnios ? QStringLiteral("%1 %2").arg(mes).arg(f.year()) : mes;
    }
    // A code of 0 takes textoCero first, if there is one; a code without a name falls through to
    // the number itself.
    if (!m_dims[dimension].tabla.isEmpty()) {
        bool ok = false;
        const qint64 codigo = v.toLongLong(&ok);
        if (ok && codigo == 0 && !m_dims[dimension].textoCero.isEmpty())
            return m_dims[dimension].textoCero;
        if (ok && size_t(dimension) < m_nombres.size()) {
            const QString nombre = m_nombres[dimension].value(codigo).trimmed();
            if (!nombre.isEmpty())
                return nombre;
        }
    }
    return v.toString();
}

QList<qint64> TCuboAnalisis::Codigos(int dimension) const
{
    // The set removes repeats and sorts the codes; values that do not convert to a number are
    // skipped. These codes are the keys under which TextoValor looks up the names given to
    // PonNombres.
    std::set<qint64> codigos;
    for (const auto &celda : m_celdas) {
        bool ok = false;
        const qint64 c = celda.first[dimension].toLongLong(&ok);
        if (ok)
            codigos.insert(c);
    }
    return QList<qint64>(codigos.begin(), codigos.end());
}

void TCuboAnalisis::PonNombres(int dimension, const QHash<qint64, QString> &nombres)
{
    if (size_t(dimension) >= m_nombres.size())
        return;
    m_nombres[dimension] = nombres;
    recompone();
}

namespace {

QString Titulo(const TCuboAnalisis &c, const std::vector<QVariant> &k, EjeCubo eje)
{
    QStringList partes;
    // i advances only on the dimensions of this axis, since k holds no others. With none on it,
    // the key is empty and the title is Total.
    int i = 0;
    for (size_t d = 0; d < c.Dimensiones().size(); ++d)
        if (c.Eje(int(d)) == eje)
            partes << c.TextoValor(int(d), k[i++]);
    return partes.isEmpty() ? QStringLiteral("Total") : partes.join(QStringLiteral(" · "));
}

} // namespace

QStringList TCuboAnalisis::TitulosFilas() const
{
    QStringList l;
    for (const auto &k : m_filas)
        l << Titulo(*this, k, EjeCubo::Filas);
    return l << QStringLiteral("Total");
}

QStringList TCuboAnalisis::TitulosColumnas() const
{
    QStringList l;
    for (const auto &k : m_columnas)
        l << Titulo(*this, k, EjeCubo::Columnas);
    return l << QStringLiteral("Total");
}

double TCuboAnalisis::Valor(int fila, int columna) const
{
    return m_valores.at(fila).at(columna);
}

int TCuboAnalisis::rowCount(const QModelIndex &parent) const
{
    // An inactive cube shows nothing, although m_valores still holds a totals row then; the model
    // is flat, so a valid parent has no children.
    return parent.isValid() || !m_activo ? 0 : int(m_valores.size());
}

int TCuboAnalisis::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || !m_activo ? 0 : int(m_columnas.size()) + 1;
}

QVariant TCuboAnalisis::data(const QModelIndex &index, int role) const
{
    if (role == Qt::DisplayRole) {
        const double v = Valor(index.row(), index.column());
        return QLocale(QLocale::Spanish, QLocale::Spain).toString(v, 'f', 2);
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    // The last row and the last column are the totals that recompone appends.
    if (role == Qt::FontRole &&
        (index.row() == rowCount() - 1 || index.column() == columnCount() - 1)) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

QVariant TCuboAnalisis::headerData(int section, Qt::Orientation o, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    const QStringList t = o == Qt::Horizontal ? TitulosColumnas() : TitulosFilas();
    return t.value(section);
}
