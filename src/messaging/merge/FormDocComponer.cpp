/*
 * Lets the user edit which merge fields a Word template holds. The user picks a record kind,
 * EligeTipo opens its tables in m_ddoc, and the lists are filled by comparing the names in m_doc
 * with the fields those tables offer. Edits go straight into m_doc in memory and the affected
 * lists are rebuilt from it. The dialog writes the file only through Guarda, called by the save
 * button or after the question in done. Menu actions run inside ui::guarded, so an exception
 * thrown by an edit is handled there.
 */
#include "messaging/merge/FormDocComponer.h"

#include "core/Ayuda.h"
#include "messaging/DDoc.h"
#include "platform/docx/Docx.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

// Marks an obsolete field to be deleted rather than renamed. corrige compares against it, so it
// must not match a real field name.
const QString TFormDocComponer::kBorrarCampo = QStringLiteral("BORRARCAMPO");

namespace {

// A flat list whose right-click menu is made of the QActions later added to it, which is what
// ActionsContextMenu does.
QTreeWidget *lista(const QStringList &columnas, const char *nombre)
{
    auto *l = new QTreeWidget;
    l->setObjectName(QString::fromLatin1(nombre));
    l->setRootIsDecorated(false);
    l->setHeaderLabels(columnas);
    l->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    l->setContextMenuPolicy(Qt::ActionsContextMenu);
    return l;
}

QStringList partesTexto(const char *texto)
{
    return QString::fromUtf8(texto).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// With nothing selected the first row stands in, so "Corregir" and "Eliminar" then act on the
// first error. The result is empty when the list has no rows.
QString nombreSeleccionado(QTreeWidget *l)
{
    QTreeWidgetItem *i = l->currentItem();
    if (!i && l->topLevelItemCount() > 0)
        i = l->topLevelItem(0);
    return i ? i->text(0) : QString();
}

} // namespace

// Builds the window with no record kind chosen; the lists stay empty until EligeTipo runs. m_doc
// refers to the caller's object, while m_ddoc belongs to the dialog.
TFormDocComponer::TFormDocComponer(QWidget *owner, docx::Documento &doc)
    : QDialog(owner), m_doc(doc), m_ddoc(std::make_unique<TDDoc>())
{
    setObjectName(QStringLiteral("FormDocComponer"));
    setWindowTitle(QString::fromUtf8("Diseñar documento"));
    auto *v = new QVBoxLayout(this);
    auto *cabecera = new QHBoxLayout;
    ComboBoxTip = new QComboBox;
    ComboBoxTip->setObjectName(QStringLiteral("ComboBoxTip"));
    ComboBoxTip->setMinimumWidth(220);
    auto *lt = new QLabel(QStringLiteral("Documento para:"));
    lt->setBuddy(ComboBoxTip);
    cabecera->addWidget(lt);
    cabecera->addWidget(ComboBoxTip);
    cabecera->addSpacing(16);
    cabecera->addWidget(new QLabel(QStringLiteral("Documento:")));
    LabelDoc = new QLabel(doc.Nombre());
    LabelDoc->setObjectName(QStringLiteral("LabelDoc"));
    QFont negrita = LabelDoc->font();
    negrita.setBold(true);
    LabelDoc->setFont(negrita);
    cabecera->addWidget(LabelDoc, 1);
    v->addLayout(cabecera);

    auto *cuerpo = new QHBoxLayout;
    auto *izq = new QVBoxLayout;
    izq->addWidget(new QLabel(QStringLiteral("Ficheros")));
    ListViewTab = lista({QStringLiteral("Ref."), QString::fromUtf8("Descripción")}, "ListViewTab");
    izq->addWidget(ListViewTab, 1);
    cuerpo->addLayout(izq, 2);
    Carpeta = new QTabWidget;
    Carpeta->setObjectName(QStringLiteral("Carpeta"));
    const QStringList columnas{QStringLiteral("Marcador"), QString::fromUtf8("Descripción")};
    ListViewDoc = lista(columnas, "ListViewDoc");
    ListViewCmp = lista(columnas, "ListViewCmp");
    ListViewErr = lista(columnas, "ListViewErr");
    Carpeta->addTab(ListViewDoc, QStringLiteral("Documento"));
    Carpeta->addTab(ListViewCmp, QStringLiteral("Disponibles / Incluidos"));
    // The errors list gets no tab yet: MuestraErrores adds and removes it as errors appear and go.
    TabErrores = ListViewErr;
    cuerpo->addWidget(Carpeta, 3);
    v->addLayout(cuerpo, 1);

    auto *b = new QHBoxLayout;
    BitBtnMostrar = new QPushButton(QStringLiteral("&Mostrar"));
    BitBtnMostrar->setToolTip(QStringLiteral("Mostrar documento"));
    BitBtnGuardar = new QPushButton(QStringLiteral("&Guardar"));
    BitBtnGuardar->setToolTip(QStringLiteral("Guardar documento"));
    BitBtnCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    for (QPushButton *p : {BitBtnMostrar, BitBtnGuardar, BitBtnCerrar})
        p->setAutoDefault(false);
    b->addWidget(BitBtnMostrar);
    b->addWidget(BitBtnGuardar);
    b->addStretch(1);
    b->addWidget(BitBtnCerrar);
    v->addLayout(b);

    // Adds a menu entry whose work runs under ui::guarded. f is captured by value because the
    // connection outlives this constructor.
    auto accion = [this](QTreeWidget *l, const QString &texto, auto f) {
        auto *a = new QAction(texto, l);
        l->addAction(a);
        connect(a, &QAction::triggered, this, [this, f] { ui::guarded(this, [&] { f(); }); });
        return a;
    };
    accion(ListViewErr, QStringLiteral("&Corregir"), [this] { Corregir(); });
    accion(ListViewErr, QStringLiteral("Corregir todos"), [this] { CorregirTodos(); });
    auto *sep = new QAction(ListViewErr);
    sep->setSeparator(true);
    ListViewErr->addAction(sep);
    accion(ListViewErr, QStringLiteral("&Eliminar"), [this] { Eliminar(); });
    accion(ListViewErr, QStringLiteral("Eliminar todos"), [this] { EliminarErroresTodos(); });
    accion(ListViewCmp, QStringLiteral("&Insertar todos"), [this] { InsertarTodos(); });
    accion(ListViewCmp, QStringLiteral("&Eliminar todos"), [this] { EliminarTodos(); });

    // activated fires only for the user's choice, so the setCurrentIndex inside EligeTipo does not
    // call it again.
    connect(ComboBoxTip, &QComboBox::activated, this,
            [this] { ui::guarded(this, [&] { EligeTipo(ComboBoxTip->currentText()); }); });
    connect(ListViewTab, &QTreeWidget::currentItemChanged, this,
            [this] { ui::guarded(this, [&] { MuestraCamposTabla(); }); });
    // itemChanged also fires while rows are being built, so m_llenando keeps MuestraCamposTabla
    // from editing the document through MarcaCampo.
    connect(ListViewCmp, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *i, int) {
        if (m_llenando)
            return;
        ui::guarded(this, [&] { MarcaCampo(i->text(0), i->checkState(0) == Qt::Checked); });
    });
    connect(BitBtnMostrar, &QPushButton::clicked, this, [this] { Mostrar(); });
    connect(BitBtnGuardar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [&] { Guardar(); }); });
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);

    // The document types: every record kind of the module, internal tables left out.
    QStringList tipos;
    // A label shared by several tables is offered once, and EligeTipo opens each table that
    // carries it.
    for (const TablaDDoc &t : TablasDDoc()) {
        const QString e = QString::fromUtf8(t.etiqueta);
        if (e != QLatin1String("No") && !tipos.contains(e))
            tipos << e;
    }
    tipos.sort(Qt::CaseInsensitive);
    ComboBoxTip->addItems(tipos);
    // addItems on an empty combo selects the first entry, so the choice is cleared and the user
    // has to pick a kind.
    ComboBoxTip->setCurrentIndex(-1);
    Carpeta->setCurrentIndex(0);
    resize(860, 520);
    ComboBoxTip->setFocus();
}

TFormDocComponer::~TFormDocComponer() = default;

// Fixed table of old names and their replacements, matched with case. PolVia becomes PatVia,
// PolRiesgo2 becomes kBorrarCampo, and a name outside the table gives an empty string, which
// corrige takes as no correction.
QString TFormDocComponer::CampoCorregido(const QString &nombre)
{
    static const QHash<QString, QString> tabla = {
        {QStringLiteral("PolMatRef"), QStringLiteral("PatMatRef")},
        {QStringLiteral("PolCodPrp"), kBorrarCampo},
        {QStringLiteral("PolDireccion"), QStringLiteral("PatDireccion")},
        {QStringLiteral("PolVia"), QStringLiteral("PatVia")},
        {QStringLiteral("PolPostal"), QStringLiteral("PatPostal")},
        {QStringLiteral("PolPais"), QStringLiteral("PatPais")},
        {QStringLiteral("PolProvincia"), QStringLiteral("PatProvincia")},
        {QStringLiteral("PolPoblacion"), QStringLiteral("PatPoblacion")},
        {QStringLiteral("PolRiesgo1"), QStringLiteral("PatPatrimonio")},
        {QStringLiteral("PolRiesgo2"), kBorrarCampo},
        {QStringLiteral("PolUsoRie"), QStringLiteral("PatUso")},
        {QStringLiteral("PolClaRie"), QStringLiteral("PatClase")}};
    return tabla.value(nombre);
}

// Sets the combo too, so it also works when called directly with a label. Tables of the previous
// kind are closed first, as EsCampo answers for the open ones and would otherwise accept their
// fields.
void TFormDocComponer::EligeTipo(const QString &tipo)
{
    ui::HourglassGuard reloj;
    ComboBoxTip->setCurrentIndex(ComboBoxTip->findText(tipo));
    m_ddoc->CierraTodo();
    // The lists need field names and not a record's values, so the key is a null QVariant.
    for (const TablaDDoc &t : TablasDDoc())
        if (tipo == QString::fromUtf8(t.etiqueta))
            m_ddoc->Abre(QString::fromLatin1(t.prefijo), QStringLiteral("Codigo"), QVariant());
    MuestraCamposDocumento();
    MuestraTablas();
    MuestraErrores();
    if (ListViewTab->topLevelItemCount() > 0)
        ListViewTab->setCurrentItem(ListViewTab->topLevelItem(0));
    // Selecting the first table already fills the list through currentItemChanged; this call
    // covers a kind with no tables to list, whose old rows must go.
    MuestraCamposTabla();
}

// Lists the tables open in m_ddoc, leaving out those labelled "No". Column 0 holds the prefix,
// which MuestraCamposTabla reads back.
void TFormDocComponer::MuestraTablas()
{
    ListViewTab->clear();
    for (const TablaDDoc &t : TablasDDoc()) {
        const QString prefijo = QString::fromLatin1(t.prefijo);
        if (!m_ddoc->Abierta(prefijo) || QLatin1String(t.etiqueta) == QLatin1String("No"))
            continue;
        new QTreeWidgetItem(ListViewTab, {prefijo, QString::fromUtf8(t.etiqueta)});
    }
}

QString TFormDocComponer::descripcion(const QString &nombre) const
{
    // A field reads as the column its name carries after the table's prefix.
    return nombre.mid(3);
}

// Tells a field of some other table of the module from a name unknown to it. MuestraErrores shows
// the first with its column name and the second as "No disponible".
bool TFormDocComponer::esCampoModulo(const QString &nombre) const
{
    if (m_ddoc->EsCampo(nombre))
        return true;
    for (const TablaDDoc &t : TablasDDoc())
        if (TDDoc::Campos(QString::fromLatin1(t.prefijo)).contains(nombre, Qt::CaseInsensitive))
            return true;
    return false;
}

// Refills the list with the selected table's fields, ticking those whose exact name is in the
// document. With no table selected it ends up empty and the tab in view does not change.
void TFormDocComponer::MuestraCamposTabla()
{
    const ui::HourglassGuard reloj;
    m_llenando = true;
    ListViewCmp->clear();
    const QString prefijo =
        ListViewTab->currentItem() ? ListViewTab->currentItem()->text(0) : QString();
    QSet<QString> enDocumento;
    for (int i = 1; i <= m_doc.NumeroCampos(); ++i)
        enDocumento << m_doc.NombreCampo(i);
    for (const TablaDDoc &t : TablasDDoc()) {
        if (prefijo != QLatin1String(t.prefijo))
            continue;
        const QStringList ocultos = partesTexto(t.ocultos);
        for (const QString &c : TDDoc::Campos(prefijo)) {
            if (ocultos.contains(c))
                continue;
            auto *i = new QTreeWidgetItem(ListViewCmp, {c, descripcion(c)});
            i->setFlags(i->flags() | Qt::ItemIsUserCheckable);
            i->setCheckState(0, enDocumento.contains(c) ? Qt::Checked : Qt::Unchecked);
        }
    }
    m_llenando = false;
    if (!prefijo.isEmpty())
        Carpeta->setCurrentWidget(ListViewCmp);
}

// Together with MuestraErrores it splits the document's fields by EsCampo, each field falling into
// one of the two lists. A repeated field gets a row for each time it appears.
void TFormDocComponer::MuestraCamposDocumento()
{
    ListViewDoc->clear();
    for (int i = 1; i <= m_doc.NumeroCampos(); ++i) {
        const QString n = m_doc.NombreCampo(i);
        if (m_ddoc->EsCampo(n))
            new QTreeWidgetItem(ListViewDoc, {n, descripcion(n)});
    }
}

// Lists the fields the open tables do not offer and shows the errors tab only while there are
// some. removeTab takes the page out without deleting it, so ListViewErr can be filled and added
// again.
void TFormDocComponer::MuestraErrores()
{
    ListViewErr->clear();
    for (int i = 1; i <= m_doc.NumeroCampos(); ++i) {
        const QString n = m_doc.NombreCampo(i);
        if (m_ddoc->EsCampo(n))
            continue;
        new QTreeWidgetItem(
            ListViewErr, {n, esCampoModulo(n) ? descripcion(n) : QStringLiteral("No disponible")});
    }
    const int i = Carpeta->indexOf(TabErrores);
    if (ListViewErr->topLevelItemCount() > 0 && i < 0)
        Carpeta->addTab(TabErrores, QStringLiteral("Errores"));
    else if (ListViewErr->topLevelItemCount() == 0 && i >= 0)
        Carpeta->removeTab(i);
}

// MuestraCamposTabla can bring its own tab to the front, so the tab in view is noted and put back.
// It is read after MuestraErrores, which may just have removed the errors tab.
void TFormDocComponer::refresca()
{
    MuestraCamposDocumento();
    MuestraErrores();
    const int actual = Carpeta->currentIndex();
    MuestraCamposTabla();
    Carpeta->setCurrentIndex(qMin(actual, Carpeta->count() - 1));
}

// Writes one tick through to the document. A new field's result is set at index NumeroCampos(),
// which relies on AnadeCampo placing it last.
void TFormDocComponer::MarcaCampo(const QString &nombre, bool incluido)
{
    if (incluido) {
        m_doc.AnadeCampo(nombre);
        m_doc.PonResultado(m_doc.NumeroCampos(), nombre);
    } else {
        for (int i = 1; i <= m_doc.NumeroCampos(); ++i)
            if (m_doc.NombreCampo(i) == nombre) {
                m_doc.BorraCampo(i);
                break;
            }
    }
    MuestraCamposDocumento();
}

// Adds the selected table's unticked fields, so those already in the document are not doubled. The
// list is then rebuilt to show the new ticks.
void TFormDocComponer::InsertarTodos()
{
    if (ListViewCmp->topLevelItemCount() == 0) {
        ui::info(QStringLiteral("No se han encontrado campos."), this);
        return;
    }
    for (int k = 0; k < ListViewCmp->topLevelItemCount(); ++k) {
        QTreeWidgetItem *i = ListViewCmp->topLevelItem(k);
        if (i->checkState(0) != Qt::Checked)
            m_doc.AnadeCampo(i->text(0));
    }
    // Every field shows its own name until a merge fills it.
    for (int i = 1; i <= m_doc.NumeroCampos(); ++i)
        m_doc.PonResultado(i, m_doc.NombreCampo(i));
    MuestraCamposDocumento();
    MuestraCamposTabla();
}

// Empties the whole document of form fields, not just those of the table in view.
void TFormDocComponer::EliminarTodos()
{
    if (ListViewCmp->topLevelItemCount() == 0) {
        ui::info(QStringLiteral("No se han encontrado campos."), this);
        return;
    }
    // Fields renumber after a deletion, so the first one is removed until none is left.
    while (m_doc.NumeroCampos() > 0)
        m_doc.BorraCampo(1);
    refresca();
}

// Edits the form field that IndiceCampo finds for the name: deletes it, or renames it and makes it
// show the new name. Index 0 means the document has no such field.
bool TFormDocComponer::corrige(const QString &nombre)
{
    const QString nuevo = CampoCorregido(nombre);
    const int i = m_doc.IndiceCampo(nombre);
    if (nuevo.isEmpty() || i == 0) {
        ui::info(QStringLiteral("No se ha podido corregir este campo. Corrija este error "
                                "manualmente."),
                 this);
        return false;
    }
    if (nuevo == kBorrarCampo) {
        m_doc.BorraCampo(i);
    } else {
        m_doc.RenombraCampo(i, nuevo);
        m_doc.PonResultado(i, nuevo);
    }
    return true;
}

void TFormDocComponer::Corregir()
{
    if (ListViewErr->topLevelItemCount() == 0) {
        ui::info(QStringLiteral("No se han encontrado errores."), this);
        return;
    }
    {
        const ui::HourglassGuard reloj;
        corrige(nombreSeleccionado(ListViewErr));
    }
    refresca();
}

void TFormDocComponer::CorregirTodos()
{
    if (ListViewErr->topLevelItemCount() == 0) {
        ui::info(QStringLiteral("No se han encontrado errores."), this);
        return;
    }
    if (!ui::confirm(QString::fromUtf8("Se van ha corregir todos los campos con error del "
                                       "documento '") +
                         m_doc.Nombre() +
                         QString::fromUtf8("', tomando en cuenta que el documento es del tipo '") +
                         ComboBoxTip->currentText() + QString::fromUtf8("' ¿Continuar?"),
                     this))
        return;
    // A name held by two form fields is in the list twice, so corrige runs twice and deals with
    // one field each time. A name without a correction shows its message and the loop goes on.
    QStringList errores;
    for (int k = 0; k < ListViewErr->topLevelItemCount(); ++k)
        errores << ListViewErr->topLevelItem(k)->text(0);
    {
        const ui::HourglassGuard reloj;
        for (const QString &e : errores)
            corrige(e);
    }
    refresca();
    ui::info(QString::fromUtf8("Corrección finalizada."), this);
}

// Deletes the form field even when CampoCorregido knows a replacement. The exception is handled by
// ui::guarded around the menu action. The table's field list is not refilled, since an error
// belongs to no open table.
void TFormDocComponer::Eliminar()
{
    if (ListViewErr->topLevelItemCount() == 0) {
        ui::info(QStringLiteral("No se han encontrado errores."), this);
        return;
    }
    const QString nombre = nombreSeleccionado(ListViewErr);
    const int i = m_doc.IndiceCampo(nombre);
    if (i == 0)
        throw docx::Error(QString::fromUtf8("No se ha encontrado el campo '") + nombre +
                          QStringLiteral("'."));
    m_doc.BorraCampo(i);
    ui::info(QString::fromUtf8("Corrección realizada."), this);
    MuestraErrores();
    MuestraCamposDocumento();
}

void TFormDocComponer::EliminarErroresTodos()
{
    if (ListViewErr->topLevelItemCount() == 0) {
        ui::info(QStringLiteral("No se han encontrado errores."), this);
        return;
    }
    if (!ui::confirm(QString::fromUtf8("Se van ha eliminar todos los campos con error del "
                                       "documento '") +
                         m_doc.Nombre() + QString::fromUtf8("' ¿Continuar?"),
                     this))
        return;
    QStringList errores;
    for (int k = 0; k < ListViewErr->topLevelItemCount(); ++k)
        errores << ListViewErr->topLevelItem(k)->text(0);
    // The index is looked up again for each name, because a deletion shifts the fields behind it;
    // 0 means that name is already gone.
    for (const QString &e : errores)
        if (const int i = m_doc.IndiceCampo(e))
            m_doc.BorraCampo(i);
    MuestraErrores();
    MuestraCamposDocumento();
    ui::info(QString::fromUtf8("Eliminación finalizada."), this);
}

void TFormDocComponer::Guardar()
{
    m_doc.Guarda();
    ui::info(QStringLiteral("Documento guardado"), this);
}

void TFormDocComponer::Mostrar()
{
    // The desktop's program shows the template as last saved.
    AbreFichero(this, m_doc.Ruta());
}

// Closing by button, Esc or the window frame ends up here, so unsaved edits are asked about in one
// place. Returning before QDialog::done keeps the dialog open: on Cancel, on closing the question
// itself, and when saving fails. "No" closes without writing the file.
void TFormDocComponer::done(int r)
{
    if (!m_doc.Guardado()) {
        const int b = ui::message(ui::Icon::Question,
                                  QStringLiteral("Documentos modificado. ¿Guardar cambios?"),
                                  ui::Yes | ui::No | ui::Cancel, this);
        if (b == ui::Cancel || b == ui::Close)
            return;
        if (b == ui::Yes && !ui::guarded(this, [&] { m_doc.Guarda(); }))
            return;
    }
    QDialog::done(r);
}
