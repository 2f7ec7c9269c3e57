/*
 * Configures the shared code-table form for table Motivo and plugs it into the program's action
 * and table registries. parametros() supplies the texts, the grid columns, the duplicate message
 * and the tables that block a deletion; the overrides add two drop-downs, a starting value and a
 * step after saving. That last step copies the motive's code and text into other tables, so an
 * edit here reaches policies and receipts too. The free functions build the form and hand it to
 * VentanaMaestro or EjecutaMaestro.
 */
#include "reference/FormMotivo.h"

#include "core/Acciones.h"
#include "core/Registros.h"
#include "platform/db/Table.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBComboBoxHor.h"

#include <QGridLayout>

namespace {

constexpr int kArea = 13;

ParametrosMaestro parametros()
{
    ParametrosMaestro p;
    p.nombre = QStringLiteral("FormMotivo");
    p.titulo = QStringLiteral("Motivos de anulación");
    p.tabla = QStringLiteral("Motivo");
    p.campoClave = QStringLiteral("Codigo");
    p.campoNombre = QStringLiteral("Motivo");
    p.area = kArea;
    p.campoAmbito = QStringLiteral("Tipo");
    p.etiquetaClave = QStringLiteral("Nº motivo");
    p.etiquetaNombre = QStringLiteral("Motivo anulación");
    p.anchoNombre = 40;
    p.columnas = {{QStringLiteral("Motivo"), QStringLiteral("Motivo anulación"), 220},
                  {QStringLiteral("Tipo"), QString(), 60},
                  {QStringLiteral("Codigo"), QStringLiteral("Nº motivo"), 70}};
    p.faltaNombre = QStringLiteral("Falta indicar Motivo anulación.");
    // Both values go into one arg() call, which fills the markers in a single pass: a motive whose
    // own text contains %2 is not substituted a second time.
    p.mensajeDuplicado = [](db::Dataset &m) {
        return QStringLiteral("Ya existe el motivo de anulación <%1> para el tipo <%2>.")
            .arg(m.FieldByName(QStringLiteral("Motivo")).AsString(),
                 m.FieldByName(QStringLiteral("Tipo")).Value().toString());
    };
    // These are the two tables that DespuesDeGuardar() rewrites. A further table that copies the
    // motive's code and text needs an entry here and an update there.
    p.relaciones = {
        {QStringLiteral("Poliza"), QStringLiteral("Motivo"),
         QStringLiteral("· Propuestas pólizas.")},
        {QStringLiteral("Recibo"), QStringLiteral("Motivo"), QStringLiteral("· Recibos.")}};
    p.cabeceraBorrado = QStringLiteral("Operación cancelada. El motivo de anulación seleccionado "
                                       "está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Motivo?");
    return p;
}

} // namespace

TFormMotivo::TFormMotivo(QWidget *parent) : TFormMaestro(parametros(), parent) {}

void TFormMotivo::ConstruyeRegistro(QGridLayout *rejilla, int &fila)
{
    FrameTipo = new TFrameDBComboBoxHor(this);
    FrameTipo->setObjectName(QStringLiteral("FrameTipo"));
    // The letters after the equals signs are the values kept in Tipo. NuevoRegistro() sets B, so B
    // has to remain one of them for a new row to show Baja.
    FrameTipo->Configura(dsMas, QStringLiteral("Tipo"), QStringLiteral("Tipo"),
                         {QStringLiteral("Baja=B"), QStringLiteral("Nulo=N")});
    rejilla->addWidget(FrameTipo, fila++, 0, 1, 3);
    FrameMotivoAnula = new TFrameDBComboBoxHor(this);
    FrameMotivoAnula->setObjectName(QStringLiteral("FrameMotivoAnula"));
    FrameMotivoAnula->Configura(dsMas, QStringLiteral("MotivoAnula"),
                                QStringLiteral("Motivo anulación. Asignar en póliza"),
                                MotivosAnulacionEstandar());
    rejilla->addWidget(FrameMotivoAnula, fila++, 0, 1, 3);
}

void TFormMotivo::NuevoRegistro(db::Dataset &ds)
{
    ds.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("B"));
}

void TFormMotivo::DespuesDeGuardar()
{
    // Every policy and receipt cancelled with the motive carries its current code and text.
    const db::Field &anula = Mas->FieldByName(QStringLiteral("MotivoAnula"));
    // One set of named values serves both updates. An empty QVariant stands for a motive without a
    // standard code, which keeps it distinct from a real number such as 0.
    const db::Params p{
        {QStringLiteral("a"), anula.IsNull() ? QVariant() : QVariant(anula.AsInteger())},
        {QStringLiteral("t"), Mas->FieldByName(QStringLiteral("Motivo")).Value()},
        {QStringLiteral("c"), Mas->FieldByName(QStringLiteral("Codigo")).AsInteger()}};
    // Rows are matched by the motive's number and not by its text, so a rename still finds them:
    // after motive 5 is reworded, each policy with Motivo = 5 gets the new text.
    EjecutaSQL(QStringLiteral("UPDATE Poliza SET MotivoAnula = :a, DetalleAnula = :t "
                              "WHERE Motivo = :c"),
               p);
    EjecutaSQL(QStringLiteral("UPDATE Recibo SET MotivoAnula = :a, DetalleAnula = :t "
                              "WHERE Motivo = :c"),
               p);
}

void VentanaMotivos()
{
    VentanaMaestro(new TFormMotivo);
}

int NuevoMotivo()
{
    return EjecutaMaestro(new TFormMotivo, TFormMaestro::Modo::Nuevo);
}

int AbreMotivo(int codigo)
{
    return EjecutaMaestro(new TFormMotivo, TFormMaestro::Modo::Abrir, codigo);
}

namespace {
RegistroAccion regAccion("ActionMotivo", [](TAnfitrion &) { VentanaMotivos(); });
// Registered during static initialisation under the table's name. The open handler drops the
// result of AbreMotivo(), while the create handler returns that of NuevoMotivo() to whoever asked.
RegistroDespacho regDespacho("Motivo", {[](int c) { AbreMotivo(c); },
                                        [](const Anfitrion &) { return NuevoMotivo(); }, kArea});
} // namespace
