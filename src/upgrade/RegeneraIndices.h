#pragma once
// The index regeneration: for every table of the data and of every fiscal year's books, the
// indexes dropped and made again from the catalog, the key's rebuilt from the rows, and the
// files optionally compacted first. The maintenance window drives it; tests run it alone.

#include <QString>
#include <functional>
#include <vector>

namespace db {
class Database;
}

class TRegeneraIndices
{
public:
    // The bars of the window, in order: Generales, Pólizas, Recibos, Siniestros, Mediador,
    // Contabilidad.
    enum Grupo { Generales, Polizas, Recibos, Siniestros, Mediador, Contabilidad, NumGrupos };
    struct Entrada
    {
        Grupo grupo;
        const char *texto; // shown while it is processed; nullptr leaves the previous one
        const char *tabla;
    };
    // The data directory's tables, in the order they are processed, and the nine tables of a
    // year's books with the suffix of their text.
    static const std::vector<Entrada> &EntradasGenerales();
    static const std::vector<Entrada> &EntradasEjercicio();

    explicit TRegeneraIndices(db::Database &base);

    bool Compactar = false;
    std::function<void(const QString &texto)> Texto;
    // A bar's position and maximum.
    std::function<void(Grupo grupo, int posicion, int maximo)> Barra;
    // Tables done and their total.
    std::function<void(int hechas, int total)> Contador;
    // The compaction of a table starts (true) or ends (false).
    std::function<void(bool)> Compactando;

    // The whole run; a failure stops it at the table being processed and propagates.
    void Ejecuta();
    // After a run: what the user must be told (the word searches' index could not be made).
    QString Aviso;
    // The section whose work was under way when the run stopped; NumGrupos when none was
    // (between sections, or after a run that ended).
    Grupo EnCurso() const { return m_enCurso; }

private:
    void procesa(db::Database &base, const Entrada &e, const QString &texto, bool primera);

    db::Database &m_base;
    Grupo m_enCurso = NumGrupos;
    int m_hechas = 0, m_total = 0;
    int m_posicion[NumGrupos] = {};
    int m_maximo[NumGrupos] = {};
};
