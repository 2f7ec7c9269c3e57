/*
 * Builds and runs the record window for collaborators, stored in table Subagent: a header, a
 * detail tab with commission, bank and mailing data, and the rules applied to them. Construye
 * creates the controls and then hangs handlers on the dataset's fields, so the handlers can count
 * on the controls being there. ReglasEntidad completes derived fields and checks the record, and
 * DespuesDeConfirmar may then carry a new retention rate over to existing receipts. The commission
 * mode is the shared state: the field handler, the visibility method and the rules each branch on
 * its letters N, G and F. Free functions at the end open the window, modal or not, through one
 * factory.
 */
#include "reference/FormColaborador.h"

#include "core/Acciones.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Nif.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/FieldRow.h"
#include "platform/ui/HourglassGuard.h"
#include "reference/QRCol.h"
#include "ui/CascadaRetencion.h"
#include "ui/DespachoTablas.h"
#include "ui/FrameDBLookupComboBox.h"
#include "ui/Selecciona.h"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The same area number goes to the window parameters, the table dispatch and the four openers, so
// it is changed here and nowhere else.
constexpr int kArea = 18;
// Shared by the window's document link and the tblDocumento entry in Relaciones. Both must use the
// same number, or the check before deleting would look for documents under a different link kind
// from the one the window uses.
constexpr int kEnlaceDocumento = 4;

ParametrosRegistro parametros()
{
    ParametrosRegistro p;
    p.raiz = QStringLiteral("FormColaborador");
    p.entidad = QStringLiteral("Colaborador");
    p.tabla = QStringLiteral("Subagent");
    p.campoNombre = QStringLiteral("Subagente");
    p.titulo = QStringLiteral("Colaborador");
    p.nombreNif = QStringLiteral("colaborador");
    p.campoNif = QStringLiteral("Nif");
    p.area = kArea;
    p.noExiste = QStringLiteral("Colaborador no existe");
    // A copy of the text set just above, so noExiste has to be assigned first.
    p.noExisteModal = p.noExiste;
    p.cabeceraBorrado = QStringLiteral(
        "Operación cancelada. El colaborador seleccionado está relacionado con registros en:");
    p.preguntaBorrar = QStringLiteral("¿Eliminar Colaborador?");
    p.avisoBorrado = QStringLiteral("Colaborador eliminado.");
    p.masculino = true;
    p.ayuda = QStringLiteral("colaboradores-subagentes-y-cobradores");
    p.enlaceDocumento = kEnlaceDocumento;
    p.camposComunicado = {QStringLiteral("Sub"), QStringLiteral("Cob")};
    p.pistas = PistasRegistroDel(QStringLiteral("colaborador"), true);
    return p;
}

// The factory that every opener below passes on. It also gives the window its AbreModal callback,
// which turns the variant into an integer code and drops the result of the modal call.
TFormRegistro *creaColaborador()
{
    auto *f = new TFormColaborador;
    f->AbreModal = [](const QVariant &codigo) { AbreColaboradorModal(codigo.toInt()); };
    return f;
}

// A small integer written with a fixed number of digits; a null field writes nothing.
QString digitos(const db::Field &f, int n)
{
    // Pads with zeros on the left: 49 with n = 4 gives "0049", and 0 gives "0000", which keeps a
    // typed zero apart from a null. The width is a minimum, so a longer number is not cut: 12345
    // with n = 4 stays "12345".
    return f.IsNull() ? QString()
                      : QStringLiteral("%1").arg(f.AsInteger(), n, 10, QLatin1Char('0'));
}

} // namespace

// Only the parameters are passed on here. The controls and field handlers are made in Construye,
// so nothing in this constructor may use them.
TFormColaborador::TFormColaborador(QWidget *parent) : TFormRegistro(parametros(), parent) {}

// The order matters. The header and the detail tab come first because the handlers set further
// down use their controls, such as DBComboBoxEstado and DBEditEntidad. The tab built by
// ConstruyeMas is added before the link tabs.
void TFormColaborador::Construye()
{
    setObjectName(QStringLiteral("FormColaborador"));
    resize(1100, 700);
    auto formato = [&](const char *campo, const char *mascara) {
        Mas->FieldByName(QString::fromLatin1(campo)).SetDisplayFormat(QString::fromLatin1(mascara));
    };
    // These masks belong to the dataset's fields, not to one edit box. The widths for Entidad,
    // Sucursal and Control (4, 4 and 2) match those CuentaBancaria passes to digitos, so the
    // number on screen has the same zeros as the one used in the calculation.
    formato("Ret", "0.## %");
    formato("ComisionPro", "0.00 %");
    formato("ComisionCar", "0.00 %");
    formato("Entidad", "0000");
    formato("Sucursal", "0000");
    formato("Control", "00");
    ConstruyeCabecera();
    ConstruyeMas();
    AgregaPestanasEnlace();

    auto *notas = new QGroupBox(QStringLiteral("Notas"), this);
    auto *ln = new QVBoxLayout(notas);
    auto *memo = new ui::DBMemo(dsMas, QStringLiteral("Nota"), notas);
    memo->setMaximumHeight(48);
    ln->addWidget(memo);
    Cuerpo()->addWidget(notas);

    // Joins the Ret field to a question about receipts that already exist. The callback receives
    // the rate and the starting date; DespuesDeConfirmar is what triggers the question, once the
    // record has been confirmed.
    CascadaRetencion = new TCascadaRetencion(
        dsMas, QStringLiteral("Ret"),
        QStringLiteral("Ha modificado el porcentaje de retención. Ahora puede indicar la fecha "
                       "de efecto para que Tramonta cambie la rentención de todos los recibos "
                       "sin liquidar del colaborador."),
        [this](double retencion, const QDate &desde) {
            // The code is read when the callback runs, not when it is created, so the dataset must
            // still be on the collaborator whose rate was changed.
            const int codigo = Mas->FieldByName(QStringLiteral("Codigo")).AsInteger();
            // The rate is bound under two names because each statement uses it twice: once as the
            // stored percentage and once to work out the amount. With a rate of 15 and a
            // commission of 200, the amount becomes 200 * 15 / 100 = 30.
            const db::Params p{{QStringLiteral("r"), retencion},
                               {QStringLiteral("r2"), retencion},
                               {QStringLiteral("c"), codigo},
                               {QStringLiteral("d"), desde}};
            // Unsettled receipts where the collaborator is the sub-agent, then those where
            // it is the collector, each side with its commission.
            DApp->Base().exec(QStringLiteral("UPDATE Recibo SET RetS = :r, IRS = ComS * :r2 / 100\n"
                                             "WHERE Subagente = :c\n"
                                             "AND SitS IN ('P', 'C', 'A')\n"
                                             "AND ComS <> 0\n"
                                             "AND Efecto >= :d"),
                              p);
            // A receipt where the collaborator holds both roles is touched by both statements,
            // each writing its own pair of columns. Receipts with zero commission are left out, so
            // their stored rate stays as it was, and a receipt dated exactly on the chosen day is
            // included.
            DApp->Base().exec(QStringLiteral("UPDATE Recibo SET RetC = :r, IRC = ComC * :r2 / 100\n"
                                             "WHERE Cobrador = :c\n"
                                             "AND SitC IN ('P', 'C', 'A')\n"
                                             "AND ComC <> 0\n"
                                             "AND Efecto >= :d"),
                              p);
        },
        this);

    db::Field &comision = Mas->FieldByName(QStringLiteral("Comision"));
    // Keeps the commission fields consistent with the mode. N zeroes the group and both
    // percentages, G keeps only the group, and F keeps only the percentages. Any other value
    // clears nothing. The visibility is refreshed last, so a field that gets hidden has already
    // been emptied.
    comision.OnChange = [this](db::Field &f) {
        // The fields the new mode does not use are cleared.
        auto cero = [&](const char *campo) {
            // Writes only when there is something to change: a null or a non-zero value becomes 0,
            // and a field already at 0 is not written again.
            db::Field &c = Mas->FieldByName(QString::fromLatin1(campo));
            if (c.IsNull() || c.AsFloat() != 0)
                c.SetAsInteger(0);
        };
        const QString modo = f.AsString();
        if (modo == QLatin1String("N")) {
            cero("GruCom");
            cero("ComisionPro");
            cero("ComisionCar");
        } else if (modo == QLatin1String("G")) {
            cero("ComisionPro");
            cero("ComisionCar");
        } else if (modo == QLatin1String("F")) {
            cero("GruCom");
        }
        MuestraComision();
    };
    // Guards the change to state C. Any other state passes at once, and so does a record without a
    // code, since no policy can refer to it yet. For code 7, one policy in state P, V or S naming
    // 7 as sub-agent or as collector is enough to throw.
    Mas->FieldByName(QStringLiteral("Estado")).OnValidate = [this](db::Field &,
                                                                   const QVariant &nuevo) {
        const int codigo = Mas->FieldByName(QStringLiteral("Codigo")).AsInteger();
        if (nuevo.toString() != QLatin1String("C") || codigo < 1)
            return;
        // Extra condition added to both lookups, so policies in other states do not block the
        // cancellation.
        const QString activas = QStringLiteral("AND Sit IN ('P', 'V', 'S')");
        if (ExisteRegistro(QStringLiteral("Poliza"), QStringLiteral("Subagente"), codigo,
                           activas) ||
            ExisteRegistro(QStringLiteral("Poliza"), QStringLiteral("Cobrador"), codigo, activas)) {
            // The focus has to move before the throw, because nothing after it runs.
            DBComboBoxEstado->setFocus();
            throw db::Error(QStringLiteral("No se puede Cancelar colaborador porque tiene pólizas "
                                           "activas (Propuesta, vigor o suspendidas)."));
        }
    };
    // The handler on Comision covers a change of mode; this connection also refreshes the visible
    // fields when the data source reports changed data.
    connect(dsMas, &db::DataSource::dataChanged, this, &TFormColaborador::MuestraComision);

    // The page is compared by widget rather than by index, so adding or moving tabs does not break
    // this. An index of -1, given when no tab is left, yields a null widget and matches nothing.
    connect(PageControlDet, &QTabWidget::currentChanged, this, [this](int i) {
        if (PageControlDet->widget(i) == TabSheetMas)
            DBEditEntidad->setFocus();
    });
}

// Lays out the header on one grid, row by row. Fields that other methods need to focus, such as
// DBEditApellidos, DBDateEditFecha and DBComboBoxEstado, are kept in members; the others are
// reached only through their data field.
void TFormColaborador::ConstruyeCabecera()
{
    QGridLayout *g = RejillaCabecera(
        PanelImagen(QStringLiteral("Foto"), QSize(110, 120), QStringLiteral("Foto o Logotipo"),
                    QStringLiteral("Colaboradores - Foto o Logotipo")));
    auto *src = dsMas;
    auto edit = [this](const QString &campo, int ancho = 0) { return EditCabecera(campo, ancho); };

    NifYCodigo(g, QStringLiteral("Nif"), QStringLiteral("Nº colaborador"));
    ui::addFieldRow(g, 0, QStringLiteral("Nombre"), edit(QStringLiteral("Nombre")), 4, 3);

    DBEditApellidos = edit(QStringLiteral("Apellidos"));
    DBEditApellidos->setObjectName(QStringLiteral("DBEditApellidos"));
    {
        // The long caption takes its own width rather than the first column's.
        auto *fila = new QHBoxLayout;
        auto *l = new QLabel(QStringLiteral("Apellidos o Nombre empresa/organización"), Cabecera());
        l->setBuddy(DBEditApellidos);
        fila->addWidget(l);
        fila->addWidget(DBEditApellidos, 1);
        g->addLayout(fila, 1, 0, 1, 6);
    }
    DBDateEditFecha = new ui::DBDateEdit(src, QStringLiteral("Fecha"), Cabecera());
    ui::addFieldRow(g, 1, QStringLiteral("Fecha de alta"), DBDateEditFecha, 6);

    ui::addFieldRow(g, 2, QStringLiteral("Persona de contacto"), edit(QStringLiteral("Persona")), 0,
                    3);
    ui::addFieldRow(g, 2, QStringLiteral("Marca-Alias"), edit(QStringLiteral("Marca")), 4, 3);

    ui::addFieldRow(g, 3, QStringLiteral("Teléfono"), edit(QStringLiteral("Telefono"), 11), 0);
    ui::addFieldRow(g, 3, QStringLiteral("Fax"), edit(QStringLiteral("Fax"), 11), 2);
    ui::addFieldRow(g, 3, QStringLiteral("Móvil"), edit(QStringLiteral("Movil"), 11), 4);
    ui::addFieldRow(g, 4, QStringLiteral("Correo electrónico"), edit(QStringLiteral("Email")), 0,
                    5);

    FilaDireccion(g, 5, QStringLiteral("Postal"), 3);

    // Names the four fields of the address chain once. The same set goes to CombosGeografia, which
    // supplies the three combos, and later to AgregaGeografia, so the combos must exist before
    // they are placed on the grid and registered.
    const CamposGeograficos geo{QStringLiteral("Postal"), QStringLiteral("IDPais"),
                                QStringLiteral("Provincia"), QStringLiteral("Poblacion")};
    CombosGeografia(geo, Cabecera(), FramePais, FrameProvincia, FramePoblacion);
    ui::addFieldRow(g, 6, QStringLiteral("País"), FramePais, 0);
    ui::addFieldRow(g, 6, QStringLiteral("Provincia"), FrameProvincia, 2);
    ui::addFieldRow(g, 6, QStringLiteral("Población"), FramePoblacion, 4, 3);
    AgregaGeografia(geo, FramePais, FrameProvincia, FramePoblacion);

    DBComboBoxEstado = new ui::DBComboBox(src, QStringLiteral("Estado"), Cabecera());
    DBComboBoxEstado->setNameValueItems(EstadosRegistro());
    ui::addFieldRow(g, 7, QStringLiteral("Estado"), DBComboBoxEstado, 0);
    DBDateEditFechaBaja = new ui::DBDateEdit(src, QStringLiteral("FechaBaja"), Cabecera());
    ui::addFieldRow(g, 7, QStringLiteral("Fecha de baja"), DBDateEditFechaBaja, 2);
    ui::addFieldRow(g, 7, QStringLiteral("Retenciones"), edit(QStringLiteral("Ret"), 6), 4);
    DBComboBoxTipo = new ui::DBComboBox(src, QStringLiteral("Tipo"), Cabecera());
    // Each item is written as caption=stored value, so "Corredor=C" shows Corredor and stores C.
    // The last one has an empty value, which matches the cleared Tipo that ReglasEntidad demands
    // for the broker's own code.
    DBComboBoxTipo->setNameValueItems({QStringLiteral("Auxiliar externo=E"),
                                       QStringLiteral("Corredor=C"),
                                       QStringLiteral("No especificado=")});
    ui::addFieldRow(g, 7, QStringLiteral("Tipo"), DBComboBoxTipo, 6);

    FramePago = new TFrameDBLookupComboBox(Cabecera());
    FramePago->setObjectName(QStringLiteral("FramePago"));
    FramePago->Configura(src, QStringLiteral("Pago"), QStringLiteral("Pago"),
                         QStringLiteral("Medio de pago"), QStringLiteral("Codigo"),
                         {QStringLiteral("Forma"), QStringLiteral("Codigo")},
                         {QStringLiteral("Forma")});
    g->addWidget(FramePago, 8, 0, 2, 4);
    auto *subcta = edit(QStringLiteral("SubCta"), 12);
    subcta->setObjectName(QStringLiteral("DBEditCuentaContable"));
    ui::addFieldAbove(g, 8, 4, QStringLiteral("Subcuenta contable"), subcta, 2);
    g->setColumnStretch(3, 1);
    g->setColumnStretch(5, 1);
}

// Builds the detail page in two columns: inspector, commission and bank account on the left,
// mailing address on the right. The commission labels are kept in members along with their edits
// because MuestraComision shows and hides each pair together.
void TFormColaborador::ConstruyeMas()
{
    TabSheetMas = new QWidget;
    auto *h = new QHBoxLayout(TabSheetMas);
    auto *izq = new QVBoxLayout;
    h->addLayout(izq, 2);

    FrameInspector = new TFrameDBLookupComboBox(TabSheetMas);
    FrameInspector->setObjectName(QStringLiteral("FrameInspector"));
    FrameInspector->Configura(
        dsMas, QStringLiteral("tblInspector"), QStringLiteral("Inspector"),
        QStringLiteral("Inspector"), QStringLiteral("IDInspector"),
        {QStringLiteral("Inspector"), QStringLiteral("IDInspector"), QStringLiteral("Nif"),
         QStringLiteral("Estado")},
        {QStringLiteral("Inspector"), QStringLiteral("IDInspector"), QStringLiteral("Nif")});
    izq->addWidget(FrameInspector);

    auto *gc = new QGridLayout;
    izq->addLayout(gc);
    DBComboBoxComision = new ui::DBComboBox(dsMas, QStringLiteral("Comision"), TabSheetMas);
    DBComboBoxComision->setObjectName(QStringLiteral("DBComboBoxComision"));
    // The stored letters F, G and N are compared literally in the Comision handler, in
    // MuestraComision and in ReglasEntidad. A new mode needs a branch in all three.
    DBComboBoxComision->setNameValueItems(
        {QStringLiteral("Fija=F"), QStringLiteral("Grupo=G"), QStringLiteral("Ninguna=N")});
    ui::addFieldAbove(gc, 0, 0, QStringLiteral("Comisión"), DBComboBoxComision);
    DBEditGruCom = new ui::DBEdit(dsMas, QStringLiteral("GruCom"), TabSheetMas);
    DBEditGruCom->setObjectName(QStringLiteral("DBEditGruCom"));
    LabelGruCom = ui::addFieldAbove(gc, 0, 1, QStringLiteral("Grupo comisión"), DBEditGruCom);
    DBEditComisionPro = new ui::DBEdit(dsMas, QStringLiteral("ComisionPro"), TabSheetMas);
    DBEditComisionPro->setObjectName(QStringLiteral("DBEditComisionPro"));
    LabelComisionPro =
        ui::addFieldAbove(gc, 0, 2, QStringLiteral("Comis. producción"), DBEditComisionPro);
    DBEditComisionCar = new ui::DBEdit(dsMas, QStringLiteral("ComisionCar"), TabSheetMas);
    DBEditComisionCar->setObjectName(QStringLiteral("DBEditComisionCar"));
    LabelComisionCar =
        ui::addFieldAbove(gc, 0, 3, QStringLiteral("Comis. cartera"), DBEditComisionCar);
    gc->setColumnStretch(4, 1);

    auto *banco = new QGroupBox(QStringLiteral("Datos bancarios"), TabSheetMas);
    auto *gb = new QGridLayout(banco);
    // Makes one box of the account row and returns it, so that the caller can keep the one it
    // needs; only Entidad is kept, as the focus target when the tab opens.
    auto cuenta = [&](const char *campo, const char *rotulo, int col, int ancho) {
        auto *e = new ui::DBEdit(dsMas, QString::fromLatin1(campo), banco);
        e->setObjectName(QStringLiteral("DBEdit") + QString::fromLatin1(campo));
        // The limit is the width of a zero times the number of digits, plus 16 pixels of margin.
        // If a zero is 7 pixels wide, the ten-digit account box gets 7 * 10 + 16 = 86.
        e->setMaximumWidth(e->fontMetrics().horizontalAdvance(QLatin1Char('0')) * ancho + 16);
        ui::addFieldAbove(gb, 0, col, QString::fromUtf8(rotulo), e);
        return e;
    };
    cuenta("Pdc", "P/DC", 0, 4);
    DBEditEntidad = cuenta("Entidad", "Entidad", 1, 4);
    cuenta("Sucursal", "Sucursal", 2, 4);
    cuenta("Control", "D.C.", 3, 2);
    cuenta("Cuenta", "Cuenta", 4, 10);
    FrameEntidad = new TFrameDBLookupComboBox(banco);
    FrameEntidad->setObjectName(QStringLiteral("FrameEntidad"));
    FrameEntidad->Configura(dsMas, QStringLiteral("Entidad"), QStringLiteral("Entidad"),
                            QStringLiteral("Nombre"), QStringLiteral("Entidad"),
                            {QStringLiteral("Nombre"), QStringLiteral("Entidad")},
                            {QStringLiteral("Nombre")});
    // It only names the bank whose number is typed.
    FrameEntidad->SoloLectura(true);
    gb->addWidget(FrameEntidad, 0, 5, 2, 1);
    ui::addFieldAbove(gb, 2, 0, QStringLiteral("Titular"),
                      new ui::DBEdit(dsMas, QStringLiteral("Titular"), banco), 5);
    ui::addFieldAbove(gb, 2, 5, QStringLiteral("Nif o Cif"),
                      new ui::DBEdit(dsMas, QStringLiteral("NifTitular"), banco));
    gb->setColumnStretch(5, 1);
    izq->addWidget(banco);
    izq->addStretch();

    auto *correo = new QGroupBox(QStringLiteral("Domicilio de correo"), TabSheetMas);
    auto *gr = new QGridLayout(correo);
    auto *via = new ui::DBComboBox(dsMas, QStringLiteral("ViaCorreo"), correo);
    via->setNameValueItems(ListaTiposVia());
    via->setMaxVisibleItems(16);
    ui::addFieldRow(gr, 0, QStringLiteral("Vía"), via, 0);
    ui::addFieldRow(gr, 1, QStringLiteral("Dirección"),
                    new ui::DBEdit(dsMas, QStringLiteral("DirCorreo"), correo), 0);
    ui::addFieldRow(gr, 2, QStringLiteral("C. Postal"),
                    new ui::DBEdit(dsMas, QStringLiteral("PosCorreo"), correo), 0);
    // The mailing postal code looks nothing up: no postal field in the chain.
    const CamposGeograficos geoCorreo{QString(), QStringLiteral("IDCorreoPais"),
                                      QStringLiteral("PrvCorreo"), QStringLiteral("PobCorreo")};
    CombosGeografia(geoCorreo, correo, FramePaisCorreo, FrameProvinciaCorreo, FramePoblacionCorreo);
    ui::addFieldRow(gr, 3, QStringLiteral("País"), FramePaisCorreo, 0);
    ui::addFieldRow(gr, 4, QStringLiteral("Provincia"), FrameProvinciaCorreo, 0);
    ui::addFieldRow(gr, 5, QStringLiteral("Población"), FramePoblacionCorreo, 0);
    // The mailing address is registered as a second chain with its own fields and combos, so it
    // works apart from the header's.
    AgregaGeografia(geoCorreo, FramePaisCorreo, FrameProvinciaCorreo, FramePoblacionCorreo);
    gr->setColumnStretch(1, 1);
    gr->setRowStretch(6, 1);
    h->addWidget(correo, 1);

    PageControlDet->addTab(TabSheetMas, QStringLiteral("&1 Más"));
}

// Shows the group box for mode G, the two percentages for mode F and neither for N. It changes
// only visibility; clearing the values belongs to the Comision handler.
void TFormColaborador::MuestraComision()
{
    // The label doubles as a sign that the detail tab has been built, so a call that comes too
    // early, or with the dataset closed, does nothing.
    if (!Mas->Active() || !LabelGruCom)
        return;
    const QString modo = Mas->FieldByName(QStringLiteral("Comision")).AsString();
    // Left without a value here because each branch below either sets both or returns.
    bool grupo, fija;
    if (modo == QLatin1String("N"))
        grupo = fija = false;
    else if (modo == QLatin1String("G"))
        grupo = true, fija = false;
    else if (modo == QLatin1String("F"))
        grupo = false, fija = true;
    else
        return; // any other value leaves them as they are
    // A range-for over a braced list needs all its elements to have one type, hence the cast of
    // the edit to a plain widget pointer.
    for (QWidget *w : {static_cast<QWidget *>(DBEditGruCom), LabelGruCom})
        w->setVisible(grupo);
    for (QWidget *w : {static_cast<QWidget *>(DBEditComisionPro), LabelComisionPro,
                       static_cast<QWidget *>(DBEditComisionCar), LabelComisionCar})
        w->setVisible(fija);
}

// Gives a new record its starting values: today's date, zeros, state A, type E and no commission.
// The zeros go in before Comision is set, so its handler finds the three commission fields already
// at 0 and has nothing left to write.
void TFormColaborador::NuevoRegistro(db::Dataset &ds)
{
    auto cero = [&](const char *campo) {
        ds.FieldByName(QString::fromLatin1(campo)).SetAsInteger(0);
    };
    ds.FieldByName(QStringLiteral("Fecha")).SetAsDate(QDate::currentDate());
    for (const char *c : {"IDPais", "Pago", "Ret", "GruCom", "ComisionPro", "ComisionCar"})
        cero(c);
    ds.FieldByName(QStringLiteral("Estado")).SetAsString(QStringLiteral("A"));
    ds.FieldByName(QStringLiteral("Tipo")).SetAsString(QStringLiteral("E"));
    ds.FieldByName(QStringLiteral("Comision")).SetAsString(QStringLiteral("N"));
    PageControlDet->setCurrentWidget(TabSheetMas);
}

// Recomputes the control digits first and the IBAN prefix second, because the prefix is worked out
// from an account string that contains those digits. Each field is written only if its value
// differs, so a record that is already right is not modified.
void TFormColaborador::CuentaBancaria()
{
    db::Field &control = Mas->FieldByName(QStringLiteral("Control"));
    db::Field &pdc = Mas->FieldByName(QStringLiteral("Pdc"));
    const QString entidad = digitos(Mas->FieldByName(QStringLiteral("Entidad")), 4);
    const QString sucursal = digitos(Mas->FieldByName(QStringLiteral("Sucursal")), 4);
    const QString cuenta = Mas->FieldByName(QStringLiteral("Cuenta")).AsString();
    // The control digits and the IBAN prefix are computed, never refused.
    const QString dc = DigitosCuenta(entidad, sucursal, cuenta);
    // The comparison uses padded text, so a stored 5 equals computed digits "05". When no digits
    // can be computed, the field is cleared rather than set to 0, which would read as "00".
    if (digitos(control, 2) != dc) {
        if (dc.isEmpty())
            control.Clear();
        else
            control.SetAsInteger(dc.toInt());
    }
    // Joins the parts at fixed widths. Entity 49, branch 1500, control 5 and account 1234567892
    // give 0049 1500 05 1234567892, twenty digits without the spaces.
    const QString ccc = entidad + sucursal + digitos(control, 2) + cuenta;
    if (pdc.AsString() != DigitosIban(pdc.AsString().left(2), ccc)) {
        // The country is taken from the first two letters of the prefix, so an existing one is
        // kept and only the rest is recalculated. A blank prefix first gets ES, because the next
        // line reads the field again to find the country.
        if (pdc.AsString().isEmpty())
            pdc.SetAsString(QStringLiteral("ES"));
        pdc.SetAsString(DigitosIban(pdc.AsString().left(2), ccc));
    }
}

// Completes and checks the record. The full name is put together before it is tested, the account
// is computed after the general checks, and the rules for the broker's own code come last because
// they may override the type and the commission mode.
void TFormColaborador::ReglasEntidad()
{
    auto texto = [&](const char *c) { return Mas->FieldByName(QString::fromLatin1(c)).AsString(); };
    const QString apellidos = texto("Apellidos");
    const QString nombre = texto("Nombre");
    // Surnames "X" and first name "Y" give "X, Y"; without a first name the result is just "X".
    // With only the first name it would be ", Y", which is not blank, so the check below tests the
    // surnames separately.
    const QString subagente =
        nombre.isEmpty() ? apellidos : apellidos + QStringLiteral(", ") + nombre;
    db::Field &sub = Mas->FieldByName(QStringLiteral("Subagente"));
    if (sub.AsString() != subagente)
        sub.SetAsString(subagente);
    Comprueba(!Mas->FieldByName(QStringLiteral("Fecha")).IsNull(),
              QStringLiteral("Falta indicar Fecha de alta."), DBDateEditFecha->lineEdit());
    // The surnames are the one required part of the name: a first name alone is no name.
    Comprueba(!sub.AsString().trimmed().isEmpty() && !apellidos.trimmed().isEmpty(),
              QStringLiteral("Falta indicar Nombre y/o Apellidos/Empresa."), DBEditApellidos);
    const QString modo = texto("Comision");
    Comprueba(modo != QLatin1String("G") ||
                  Mas->FieldByName(QStringLiteral("GruCom")).AsInteger() != 0,
              QStringLiteral("Falta indicar Grupo de comisión."), DBEditGruCom);
    // One of the two percentages is enough: 10 and 0 passes, 0 and 0 does not.
    Comprueba(modo != QLatin1String("F") ||
                  Mas->FieldByName(QStringLiteral("ComisionPro")).AsFloat() != 0 ||
                  Mas->FieldByName(QStringLiteral("ComisionCar")).AsFloat() != 0,
              QStringLiteral("Falta indicar Comisión producción y/o comisión cartera."),
              DBEditComisionPro);
    CuentaBancaria();

    // The broker's own office: the code it will have once saved.
    int codigo = Mas->FieldByName(QStringLiteral("Codigo")).AsInteger();
    // A record being inserted may have no code yet, so the next one is looked up. That way the
    // first record to receive the broker's code is already held to the rules below on its first
    // save.
    if (codigo < 1 && Mas->State() == db::DatasetState::Insert)
        codigo = SiguienteCodigo(QStringLiteral("Subagent"), QStringLiteral("Codigo"));
    if (codigo == CodigoMediador) {
        if (!texto("Tipo").isEmpty())
            Mas->FieldByName(QStringLiteral("Tipo")).Clear();
        // Setting N goes through the Comision handler, which also zeroes the group and the
        // percentages, so they need no clearing here.
        if (modo != QLatin1String("N"))
            Mas->FieldByName(QStringLiteral("Comision")).SetAsString(QStringLiteral("N"));
        Comprueba(texto("Estado") == QLatin1String("A"),
                  QStringLiteral("Código de colaborador directo sólo puede terner Estado = Activo"),
                  DBComboBoxEstado);
    }
}

// Lists the tables and columns that may hold a collaborator's code, with the caption for each. A
// table with two roles appears once per column, as Poliza and Recibo do. The tblDocumento entry
// also carries a second column and the link number. A new table that refers to collaborators needs
// an entry here.
QList<RelacionBorrado> TFormColaborador::Relaciones()
{
    return {
        {QStringLiteral("Cliente"), QStringLiteral("Agente"), QStringLiteral("· Clientes.")},
        {QStringLiteral("Poliza"), QStringLiteral("Subagente"),
         QStringLiteral("· Subagente en Propuestas pólizas.")},
        {QStringLiteral("Poliza"), QStringLiteral("Cobrador"),
         QStringLiteral("· Cobrador en Propuestas pólizas.")},
        {QStringLiteral("Recibo"), QStringLiteral("Subagente"),
         QStringLiteral("· Subagente en Recibos.")},
        {QStringLiteral("Recibo"), QStringLiteral("Cobrador"),
         QStringLiteral("· Cobrador en Recibos.")},
        {QStringLiteral("Siniestr"), QStringLiteral("Subagente"), QStringLiteral("· Siniestros.")},
        {QStringLiteral("Entrega"), QStringLiteral("Subagente"), QStringLiteral("· Anticipos.")},
        {QStringLiteral("RegCom"), QStringLiteral("Sub"),
         QStringLiteral("· Registro de comunicados.")},
        {QStringLiteral("tblDocumento"), QStringLiteral("IDEnlace"), QStringLiteral("· Archivex."),
         QStringLiteral("IDDocumentoEnlace"), kEnlaceDocumento},
    };
}

QList<PestanaContada> TFormColaborador::PestanasContadas()
{
    // Uses the same caption as the addTab call in ConstruyeMas; change both together.
    return {{TabSheetMas, QStringLiteral("&1 Más")}};
}

void TFormColaborador::CargaFiltros()
{
    if (!Mas->Active())
        return;
    // Offers active inspectors plus the one already on the record, whatever its state. With
    // inspector 12 the filter reads "IDInspector = 12 Or Estado = 'A'", so an inactive inspector
    // still shows on older records. It depends on the current record and is set before the reload
    // below, so the lists are read with the filter in place.
    FrameInspector->EstableceFiltro(
        QStringLiteral("IDInspector = ") +
        QString::number(Mas->FieldByName(QStringLiteral("Inspector")).AsInteger()) +
        QStringLiteral(" Or Estado = 'A'"));
    // The search goes through all levels of child widgets, so it also finds combos nested inside
    // the tabs and group boxes.
    for (TComboBusqueda *c : findChildren<TComboBusqueda *>())
        c->recarga();
    MuestraComision();
}

void TFormColaborador::DespuesDeConfirmar(bool nuevo)
{
    // Only a record that existed before can lead to the question, since the update works on
    // receipts that already carry its code.
    if (!nuevo)
        CascadaRetencion->Pregunta(this);
}

QList<report::ReportClass> TFormColaborador::Informes()
{
    return {report::reportClass<TQRColFic>(QStringLiteral("TQRColFic")),
            report::reportClass<TQRColLis>(QStringLiteral("TQRColLis")),
            report::reportClass<TQRColEtiA4105x37>(QStringLiteral("TQRColEtiA4105x37"))};
}

QWidget *TFormColaborador::PrimerControl()
{
    return EditNif;
}

// ---- openers ----------------------------------------------------------------------------

namespace {

// Ties the table name to the modal openers when static objects are built. The lambda for a new
// record ignores the host it receives, so no value is taken over from the calling window.
RegistroDespacho regDespacho("Subagent",
                             {[](int codigo) { AbreColaboradorModal(codigo); },
                              [](const Anfitrion &) { return NuevoColaboradorModal(); }, kArea});

// Registers the four openers under the entity name, in the order new, open, new modal, open modal.
// The order is positional: both functions of a pair take the same arguments, so a swap might still
// compile.
RegistroVentanaRegistro regVentana("Colaborador", {NuevoColaborador, AbreColaborador,
                                                   NuevoColaboradorModal, AbreColaboradorModal});

} // namespace

void NuevoColaborador()
{
    NuevoRegistro(kArea, creaColaborador);
}

void AbreColaborador(int codigo)
{
    // The name is the same text as entidad in the parameters, and the two should be kept equal.
    AbreRegistro(kArea, QStringLiteral("Colaborador"), codigo, creaColaborador);
}

int NuevoColaboradorModal()
{
    return NuevoRegistroModal(kArea, creaColaborador);
}

int AbreColaboradorModal(int codigo)
{
    return AbreRegistroModal(kArea, codigo, creaColaborador);
}
