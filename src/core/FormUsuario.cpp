/*
 * Maintains the program's users and their permissions over areas of the program. Usu holds the
 * users and drives the rest: moving to another row runs the query Per again, whose calculated
 * fields turn each permission word into the SI and NO texts of two grids that scroll together.
 * User data is saved through the dataset, whose handlers check the name and hash the password.
 * Permission words are written directly by SQL, after PreguntaGuardar has dealt with a pending
 * edit, and the query is then read again. Supervisor is a special row whose name, lock and
 * permissions the handlers protect.
 */
#include "FormUsuario.h"

#include "Acciones.h"
#include "Anfitrion.h"
#include "Ayuda.h"
#include "Claves.h"
#include "Configuracion.h"
#include "DApp.h"
#include "Permisos.h"
#include "Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dialect.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/ui/DBCheckBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/Modal.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kSupervisor = QStringLiteral("Supervisor");
const QString kNoPermitida = QStringLiteral("Operación no permitida.");

// The account is known by its name alone, spaces at the ends and letter case ignored, so "
// supervisor " counts too. That is why a rename of that row has to be refused: under another name
// it would lose its protection.
bool esSupervisor(const QString &nombre)
{
    return nombre.trimmed().compare(kSupervisor, Qt::CaseInsensitive) == 0;
}

// The "Nuevo usuario" input dialog: a name that no user has yet, in any letter case.
class DialogoNuevoUsuario : public QDialog
{
public:
    explicit DialogoNuevoUsuario(QWidget *owner) : QDialog(owner)
    {
        setObjectName(QStringLiteral("AdvInputTaskDialogNombre"));
        setWindowTitle(QStringLiteral("Nuevo usuario"));
        auto *instruccion = new QLabel(QStringLiteral("Se va a crear un nuevo usuario"), this);
        QFont f = instruccion->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.2);
        instruccion->setFont(f);
        auto *prompt = new QLabel(QStringLiteral("Nombre"), this);
        // The example names are a hint, not a text that an OK would save cut to the field.
        Edit = new QLineEdit(this);
        Edit->setPlaceholderText(QStringLiteral("Javier, Juan, Ana, ..."));
        Edit->setMaxLength(10);
        prompt->setBuddy(Edit);
        Pie = new QLabel(this);
        Pie->setStyleSheet(QStringLiteral("color: #b00000"));
        auto *botones = new QDialogButtonBox(this);
        botones->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
        botones->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
        auto *v = new QVBoxLayout(this);
        v->addWidget(instruccion);
        v->addWidget(prompt);
        v->addWidget(Edit);
        v->addWidget(Pie);
        v->addWidget(botones);
        // Aceptar goes to valida and not to accept(), so the dialog can only be accepted with a
        // name that passed the checks.
        connect(botones, &QDialogButtonBox::accepted, this, &DialogoNuevoUsuario::valida);
        connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
        resize(360, sizeHint().height());
    }

    // Leaves the dialog open with the reason in Pie when the name is blank or taken. The text in
    // Edit is not changed by the trimming, so whoever reads it afterwards trims it again.
    // BeforePost repeats both checks when the row is saved.
    void valida()
    {
        const QString nombre = Edit->text().trimmed();
        if (nombre.isEmpty()) {
            Pie->setText(QStringLiteral("Escriba el nombre del usuario"));
            return;
        }
        if (ExisteNombreUsuario(nombre)) {
            Pie->setText(QStringLiteral("Nombre de usuario ya existe"));
            return;
        }
        Pie->clear();
        accept();
    }

    QLineEdit *Edit;
    QLabel *Pie;
};

// Built during static initialization; the lambda runs later, when the action is invoked, and uses
// the host's window as owner.
RegistroAccion regAccion("ActionUsuario", [](TAnfitrion &f) { AbreUsuarios(f.Ventana()); });

} // namespace

// Both names are compared in upper case, so "ANA" clashes with "Ana". The row with exceptoCodigo
// is left out of the count: saving user 7 under his own name finds nothing, while the same name on
// user 9 counts as one and returns true.
bool ExisteNombreUsuario(const QString &nombre, int exceptoCodigo)
{
    return DApp->Base()
               .scalar(
                   QStringLiteral("SELECT Count(*) FROM Usuario WHERE UPPER(Nombre) = "
                                  "UPPER(:n) AND Codigo <> :c"),
                   {{QStringLiteral("n"), nombre.trimmed()}, {QStringLiteral("c"), exceptoCodigo}})
               .toInt() > 0;
}

// The name is read from the table at each call, so the answer does not depend on a copy kept since
// login. Without a database or a logged user it is false.
bool UsuarioActualEsSupervisor()
{
    if (!DApp || UsuarioActual <= 0)
        return false;
    return esSupervisor(DApp->Base()
                            .scalar(QStringLiteral("SELECT Nombre FROM Usuario WHERE Codigo = :c"),
                                    {{QStringLiteral("c"), UsuarioActual}})
                            .toString());
}

TFormUsuario::TFormUsuario(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormUsuario"));
    setWindowTitle(QStringLiteral("Usuarios"));

    db::Database &base = DApp->Base();
    Acc = std::make_unique<db::Table>(&base, QStringLiteral("Acceso"));
    Usu = std::make_unique<db::Table>(&base, QStringLiteral("Usuario"));
    Usu->SetIndexFieldNames(QStringLiteral("Codigo"));
    Per = std::make_unique<db::Query>(&base);
    DSUsu = new db::DataSource(Usu.get(), this);
    DSPer = new db::DataSource(Per.get(), this);
    // Typing in the permission grids must not start an edit of the query; changes go through
    // CambiaPermiso.
    DSPer->SetAutoEdit(false);

    for (int n = 1; n <= 6; ++n)
        Per->AddCalcField({QStringLiteral("P%1").arg(n), db::FieldType::String, 24});
    Per->AddCalcField({QStringLiteral("NombreAcceso"), db::FieldType::String, 50});
    // Runs for each permission row. The area supplies the name and the six labels, the word
    // supplies the bits, and field Pn shows bit n - 1. A word of 5 has bits 0 and 2 set, so P1 and
    // P3 end in SI and the others in NO. An area without a label for a bit gets an empty cell,
    // which CambiaPermiso takes as a permission that does not exist there.
    Per->OnCalcFields = [this](db::Dataset &ds) {
        const int area = ds.FieldByName(QStringLiteral("Acceso")).AsInteger();
        const int32_t palabra = ds.FieldByName(QStringLiteral("Permiso")).AsInteger();
        const auto it = m_areas.constFind(area);
        // A row whose area is gone keeps its number as its name.
        ds.FieldByName(QStringLiteral("NombreAcceso"))
            .SetAsString(it != m_areas.cend() ? it->nombre : QStringLiteral("Área %1").arg(area));
        for (int n = 1; n <= 6; ++n) {
            const QString etiqueta = it != m_areas.cend() ? it->etiquetas.value(n - 1) : QString();
            ds.FieldByName(QStringLiteral("P%1").arg(n))
                .SetAsString(etiqueta.isEmpty()
                                 ? QString()
                                 : etiqueta + (BitActivo(palabra, n - 1) ? QStringLiteral(" SI")
                                                                         : QStringLiteral(" NO")));
        }
    };

    Usu->OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Bloqueo")).SetAsBoolean(false);
    };
    // A filter in force could hide the row being added, so it is lifted first. The first page is
    // brought forward because the name field is there and a hidden page cannot take the focus.
    Usu->BeforeInsert = [this](db::Dataset &ds) {
        ds.SetFiltered(false);
        Carpeta->setCurrentIndex(0);
        DBEditNombre->setFocus();
    };
    // A password typed for the row just left must not be saved into the one arrived at, so the box
    // is emptied before anything else. Permissions and protection then follow the new row.
    Usu->AfterScroll = [this](db::Dataset &) {
        EditContra->clear();
        RellenaPermisos();
        actualizaSoloLectura();
    };
    // The last check before a user is written, whichever control started the save; an exception
    // stops the post and leaves the row being edited.
    Usu->BeforePost = [this](db::Dataset &ds) {
        const QString nombre = ds.FieldByName(QStringLiteral("Nombre")).AsString().trimmed();
        // The stored name, not the typed one, tells whether this is the Supervisor; otherwise
        // typing another name would be enough to pass the check below.
        const QString antes = ds.FieldByName(QStringLiteral("Nombre")).OldValue().toString();
        const int codigo = ds.FieldByName(QStringLiteral("Codigo")).AsInteger();
        if (nombre.isEmpty())
            throw db::Error(QStringLiteral("Escriba el nombre del usuario"));
        // The Supervisor keeps its name and is never locked.
        if (ds.State() == db::DatasetState::Edit && esSupervisor(antes) &&
            (nombre != antes || ds.FieldByName(QStringLiteral("Bloqueo")).AsBoolean()))
            throw db::Error(kNoPermitida);
        // The row's own code is excluded, so that saving other fields under an unchanged name is
        // not taken for a duplicate.
        if (ExisteNombreUsuario(nombre, codigo))
            throw db::Error(QStringLiteral("Nombre de usuario ya existe"));
        // An empty box means that the password is not being changed: the stored hash stays. The
        // typed text itself is never put in the field.
        if (!EditContra->text().isEmpty())
            ds.FieldByName(QStringLiteral("Contra")).SetAsString(HashClave(EditContra->text()));
    };
    Usu->AfterPost = [this](db::Dataset &ds) {
        // The password is already saved as a hash; left in the box, it would be hashed and written
        // again by the next post of this row.
        EditContra->clear();
        // The personal values kept beside the logged user follow his own row only.
        if (ds.FieldByName(QStringLiteral("Codigo")).AsInteger() != UsuarioActual)
            return;
        NomUsuario = ds.FieldByName(QStringLiteral("Nom")).AsString();
        ApellidosUsuario = ds.FieldByName(QStringLiteral("Apellidos")).AsString();
        MovilUsuario = ds.FieldByName(QStringLiteral("Movil")).AsString();
        PuestoUsuario = ds.FieldByName(QStringLiteral("Puesto")).AsString();
        DepartamentoUsuario = ds.FieldByName(QStringLiteral("Departamento")).AsString();
    };
    Usu->AfterCancel = [this](db::Dataset &) { EditContra->clear(); };
    // Stops the deletion itself, wherever it comes from; BitBtnEliminarClick refuses earlier,
    // before it looks for related records.
    Usu->BeforeDelete = [](db::Dataset &ds) {
        if (esSupervisor(ds.FieldByName(QStringLiteral("Nombre")).AsString()))
            throw db::Error(kNoPermitida);
    };

    // The handlers above use Carpeta, DBEditNombre and EditContra, so the controls have to exist
    // before any dataset is opened.
    construye();
    // Entering or leaving an insertion changes what is protected, even when the current row does
    // not move.
    connect(DSUsu, &db::DataSource::stateChanged, this, &TFormUsuario::actualizaSoloLectura);
    connect(DSUsu, &db::DataSource::dataChanged, this, &TFormUsuario::actualizaSoloLectura);

    // Loaded before the first permission query, because OnCalcFields looks up the names and labels
    // in m_areas. Otherwise every row would show as an area that is gone.
    cargaAreas();
    Acc->Open();
    Usu->Open();
    Usu->First();
    RellenaPermisos();
    actualizaSoloLectura();
}

TFormUsuario::~TFormUsuario()
{
    // Closing the datasets must not reach the controls and handlers of a window being freed.
    disconnect(DSUsu, nullptr, this, nullptr);
    Usu->AfterScroll = nullptr;
    Usu->AfterCancel = nullptr;
    Per->OnCalcFields = nullptr;
    Per->Close();
    Usu->Close();
    Acc->Close();
    // The grids go before the datasets they show.
    delete Carpeta;
    // Deleting a child takes it out of the window's list, so the base destructor does not free it
    // again. The datasets are members and go after this body, when no grid is left to read them.
    Carpeta = nullptr;
}

void TFormUsuario::construye()
{
    Carpeta = new QTabWidget(this);
    auto *pagUsuario = new QWidget;
    auto *pagLista = new QWidget;
    Carpeta->addTab(pagUsuario, QStringLiteral("&Usuario"));
    Carpeta->addTab(pagLista, QStringLiteral("&Lista"));

    auto *datos = new QGridLayout;
    // Each c is a pair of grid columns, 2c for the label and 2c + 1 for the control: fila(2, 1,
    // ...) puts the label in column 2 and the control in column 3.
    auto fila = [&](int r, int c, const QString &titulo, QWidget *w) {
        auto *l = new QLabel(titulo);
        l->setBuddy(w);
        datos->addWidget(l, r, c * 2);
        datos->addWidget(w, r, c * 2 + 1);
    };
    DBEditNombre = new ui::DBEdit(DSUsu, QStringLiteral("Nombre"));
    // A plain edit, not bound to Contra: the field holds a hash, which must not be shown or typed
    // over. BeforePost reads the text from here.
    EditContra = new QLineEdit;
    EditContra->setEchoMode(QLineEdit::Password);
    EditContra->setObjectName(QStringLiteral("DBEditContra"));
    // Typing a new password starts editing the user, as any bound edit does.
    connect(EditContra, &QLineEdit::textEdited, this, [this] {
        // If the row cannot be put in edit, the text is removed, since no post would save it.
        // textEdited is sent only for the user's typing, so this clear() does not come back here.
        if (!Usu->Editing() && !DSUsu->Edit())
            EditContra->clear();
    });
    DBEditNom = new ui::DBEdit(DSUsu, QStringLiteral("Nom"));
    DBEditApellidos = new ui::DBEdit(DSUsu, QStringLiteral("Apellidos"));
    DBEditMovil = new ui::DBEdit(DSUsu, QStringLiteral("Movil"));
    DBEditPuesto = new ui::DBEdit(DSUsu, QStringLiteral("Puesto"));
    DBEditDepartamento = new ui::DBEdit(DSUsu, QStringLiteral("Departamento"));
    auto lista = [](ui::DBEdit *e, const QStringList &items) {
        auto *c = new QCompleter(items, e);
        c->setCaseSensitivity(Qt::CaseInsensitive);
        // The popup offers the whole list whatever has been typed, and the list is only a
        // suggestion: any other text can be entered.
        c->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
        e->setCompleter(c);
    };
    lista(DBEditPuesto,
          {QStringLiteral("Administrativo"), QStringLiteral("Asesor comercial"),
           QStringLiteral("Asesor jurídico"), QStringLiteral("Auxiliar administrativo"),
           QStringLiteral("Contable"), QStringLiteral("Director"), QStringLiteral("Gerente"),
           QStringLiteral("Tramitador de siniestros")});
    lista(DBEditDepartamento,
          {QStringLiteral("Administración"), QStringLiteral("Atención al cliente"),
           QStringLiteral("Contabilidad"), QStringLiteral("Dirección"), QStringLiteral("Empresas"),
           QStringLiteral("Jurídico"), QStringLiteral("Particulares"), QStringLiteral("Producción"),
           QStringLiteral("Reclamaciones"), QStringLiteral("Riesgos"), QStringLiteral("Siniestros"),
           QStringLiteral("Ventas")});
    DBCheckBoxBloqueo = new ui::DBCheckBox(QStringLiteral("Bloquear cuenta de usuario"), DSUsu,
                                           QStringLiteral("Bloqueo"));
    fila(0, 0, QStringLiteral("Usuario"), DBEditNombre);
    fila(0, 1, QStringLiteral("Contraseña"), EditContra);
    fila(1, 0, QStringLiteral("Nombre"), DBEditNom);
    fila(1, 1, QStringLiteral("Apellidos"), DBEditApellidos);
    fila(2, 0, QStringLiteral("Móvil"), DBEditMovil);
    fila(2, 1, QStringLiteral("Puesto"), DBEditPuesto);
    fila(3, 1, QStringLiteral("Departamento"), DBEditDepartamento);
    datos->addWidget(DBCheckBoxBloqueo, 3, 0, 1, 2);
    datos->setColumnStretch(1, 1);
    datos->setColumnStretch(3, 2);

    auto *permisos = new QGroupBox(QStringLiteral("Permisos de acceso"));
    // Both grids show the same query through DSPer, so they share its rows, order and current
    // record. The names stand apart on the left and the six permissions on the right.
    DBGridDet = new ui::DBGrid(DSPer);
    DBGridDet->setObjectName(QStringLiteral("DBGridDet"));
    DBGridDet->setColumns({{QStringLiteral("NombreAcceso"), QStringLiteral("Acceso"), 260}});
    DBGridPer = new ui::DBGrid(DSPer);
    DBGridPer->setObjectName(QStringLiteral("DBGridPer"));
    const char *const titulos[] = {"Abrir", "Nuevo", "Modificar", "Eliminar", "Imprimir", "Enviar"};
    QList<ui::GridColumn> cols;
    for (int n = 1; n <= 6; ++n)
        cols.append({QStringLiteral("P%1").arg(n), QString::fromUtf8(titulos[n - 1]), 100});
    DBGridPer->setColumns(cols);
    // Both grids keep the same height of rows in view, so that their lines stay side by side.
    DBGridPer->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    DBGridPer->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGridDet->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (ui::DBGrid *g : {DBGridDet, DBGridPer}) {
        // A double click toggles the permission and must not open a cell editor as well.
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setContextMenuPolicy(Qt::CustomContextMenu);
        g->verticalHeader()->hide();
    }
    DBGridPer->setSelectionBehavior(QAbstractItemView::SelectItems);
    DBGridPer->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDet->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridDet->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    DBGridDet->setFixedWidth(280);
    DBGridDet->horizontalHeader()->setStretchLastSection(true);
    // The two grids scroll as one.
    connect(DBGridPer->verticalScrollBar(), &QScrollBar::valueChanged,
            DBGridDet->verticalScrollBar(), &QScrollBar::setValue);
    // Each bar moves the other without an endless loop, because setValue with the value already
    // held sends no valueChanged. The hidden bar of the left grid still works as the carrier of
    // its position.
    connect(DBGridDet->verticalScrollBar(), &QScrollBar::valueChanged,
            DBGridPer->verticalScrollBar(), &QScrollBar::setValue);
    DBGridPer->installEventFilter(this);
    connect(DBGridPer, &QAbstractItemView::doubleClicked, this,
            &TFormUsuario::CambiaPermisoSeleccionado);
    auto *hp = new QHBoxLayout(permisos);
    hp->setSpacing(0);
    hp->addWidget(DBGridDet);
    hp->addWidget(DBGridPer, 1);

    PopupMenu = new QMenu(this);
    // Ties a menu entry to a method of the window. The call goes through ui::guarded, as those of
    // the buttons do, because these methods can throw database errors.
    auto accion = [this](const QString &texto, void (TFormUsuario::*m)()) {
        QAction *a = PopupMenu->addAction(texto);
        connect(a, &QAction::triggered, this,
                [this, m] { ui::guarded(this, [&] { (this->*m)(); }); });
        return a;
    };
    accion(QStringLiteral("Activar / desactivar"), &TFormUsuario::CambiaPermisoSeleccionado);
    PopupMenu->addSeparator();
    accion(QStringLiteral("Activar todo"), &TFormUsuario::ActivarTodo);
    PopupMenu->addSeparator();
    accion(QStringLiteral("Desactivar todo"), &TFormUsuario::DesactivarTodo);
    PopupMenu->addSeparator();
    accion(QStringLiteral("Desactivar 'Eliminar' en todo el programa"),
           &TFormUsuario::DesactivarEliminar);
    PopupMenu->addSeparator();
    accion(QStringLiteral("Actualiza mapa de acceso"), &TFormUsuario::ActualizaMapa);
    for (ui::DBGrid *g : {DBGridDet, DBGridPer})
        connect(g, &QWidget::customContextMenuRequested, this,
                [this, g](const QPoint &p) { PopupMenu->popup(g->viewport()->mapToGlobal(p)); });

    auto *vu = new QVBoxLayout(pagUsuario);
    vu->addLayout(datos);
    vu->addWidget(permisos, 1);

    DBGridLista = new ui::DBGrid(DSUsu);
    DBGridLista->setObjectName(QStringLiteral("DBGridLista"));
    DBGridLista->setColumns({{QStringLiteral("Nombre"), QStringLiteral("Usuario"), 200}});
    DBGridLista->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto *vl = new QVBoxLayout(pagLista);
    vl->addWidget(DBGridLista);

    auto boton = [this](const QString &texto, const QString &pista) {
        auto *b = new QPushButton(texto, this);
        b->setToolTip(pista);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter in a text
        // field would then press one of them.
        b->setAutoDefault(false);
        return b;
    };
    BitBtnNuevo = boton(QStringLiteral("&Nuev."), QStringLiteral("Nuevo"));
    BitBtnArchivar = boton(QStringLiteral("&Arch."), QStringLiteral("Archivar"));
    BitBtnEliminar = boton(QStringLiteral("&Elimin."), QStringLiteral("Eliminar"));
    BitBtnAyuda = boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"));
    BitBtnCerrar = boton(QStringLiteral("&Cerrar"), QStringLiteral("Cerrar"));
    connect(BitBtnNuevo, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { BitBtnNuevoClick(); }); });
    connect(BitBtnArchivar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { BitBtnArchivarClick(); }); });
    connect(BitBtnEliminar, &QPushButton::clicked, this,
            [this] { ui::guarded(this, [this] { BitBtnEliminarClick(); }); });
    connect(BitBtnAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("82300")); });
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::close);
    auto *botones = new QHBoxLayout;
    for (QPushButton *b : {BitBtnNuevo, BitBtnArchivar, BitBtnEliminar, BitBtnAyuda})
        botones->addWidget(b);
    botones->addStretch();
    botones->addWidget(BitBtnCerrar);

    auto *v = new QVBoxLayout(this);
    v->addWidget(Carpeta, 1);
    v->addLayout(botones);
    resize(960, 620);
}

// Keeps the areas in memory for the calculated fields. Columns 2 to 7 of the result are P1 to P6
// and become labels 0 to 5, the same numbers as the bits: P4 is column 5, label 3 and bit 3. This
// order and that of the grid's titles have to stay in step.
void TFormUsuario::cargaAreas()
{
    m_areas.clear();
    const db::ResultSet r = DApp->Base().select(
        QStringLiteral("SELECT Codigo, Acceso, P1, P2, P3, P4, P5, P6 FROM Acceso"));
    for (const auto &row : r.rows) {
        Area a;
        a.nombre = row[1].toString();
        for (int i = 2; i < 8; ++i)
            a.etiquetas << row[i].toString().trimmed();
        m_areas.insert(row[0].toInt(), a);
    }
    // The names' column holds the longest name whole: an area cut short cannot be told from
    // its neighbours.
    int ancho = 0;
    for (const Area &a : std::as_const(m_areas))
        ancho = std::max(ancho, DBGridDet->fontMetrics().horizontalAdvance(a.nombre));
    // Never narrower than 280. With a frame of 1, a longest name of 300 pixels gives 300 + 2 + 16
    // = 318, while one of 200 leaves the 280.
    DBGridDet->setFixedWidth(std::max(280, ancho + 2 * DBGridDet->frameWidth() + 16));
}

bool TFormUsuario::EsSupervisor() const
{
    if (!Usu->Active() || Usu->IsEmpty())
        return false;
    const db::Field &nombre = Usu->FieldByName(QStringLiteral("Nombre"));
    // While a row is edited, the name it had decides (a rename is not a way out).
    return esSupervisor(Usu->State() == db::DatasetState::Edit ? nombre.OldValue().toString()
                                                               : nombre.AsString());
}

// Zero stands for "no user": the commands that change permissions stop on it.
int TFormUsuario::usuarioActualDeVentana() const
{
    if (!Usu->Active() || Usu->IsEmpty())
        return 0;
    return Usu->FieldByName(QStringLiteral("Codigo")).AsInteger();
}

// Called on each move, state change and data change. A row being inserted is left open, since
// typing "Supervisor" as a new name would otherwise lock the field halfway; BeforePost is what
// refuses the duplicate.
void TFormUsuario::actualizaSoloLectura()
{
    // The Supervisor's name and lock cannot be changed.
    const bool protegido = EsSupervisor() && Usu->State() != db::DatasetState::Insert;
    DBEditNombre->setFieldReadOnly(protegido);
    DBCheckBoxBloqueo->setFieldReadOnly(protegido);
}

// Loads the permissions of the current user and leaves the cursor on the first row. The LEFT JOIN
// keeps rows whose area no longer exists, which the calculated field names by their number. Names
// are sorted without regard to accents or case, and the area's code settles ties.
void TFormUsuario::RellenaPermisos()
{
    const int codigo = usuarioActualDeVentana();
    Per->Close();
    Per->SetSQL(QStringLiteral("SELECT p.Permiso, p.Codigo, p.Modulo, p.Clase, p.Acceso "
                               "FROM Permiso p LEFT JOIN Acceso a ON a.Codigo = p.Acceso "
                               "WHERE p.Usuario = :u AND p.Modulo IN (1, 2, 3, 4, 5, 6, 7, 8) "
                               "ORDER BY %1, p.Acceso")
                    .arg(db::sql::upper(db::sql::foldAccents(QStringLiteral("a.Acceso")))));
    Per->ParamByName(QStringLiteral("u")).SetAsInteger(codigo);
    Per->Open();
    Per->First();
}

// Rebuilds the user's permission rows from the list of areas. For an ordinary user this is a
// reset, not a merge: the old rows go, and each area gets a new one with the word 0, so everything
// is denied until it is activated again.
void TFormUsuario::ActualizaMapaAcceso()
{
    const int codigo = usuarioActualDeVentana();
    if (codigo == 0)
        return;
    // Reads the grid's query again on every way out, exceptions included. It is declared before
    // the transaction and so destroyed after it: the query runs once the changes are committed or
    // undone.
    struct Reabre
    {
        TFormUsuario *f;
        ~Reabre() { f->RellenaPermisos(); }
    } reabre{this};
    db::Database &base = DApp->Base();
    // The Supervisor keeps every area, the listed ones and those the list lacks.
    if (EsSupervisor()) {
        EscribePermisosTotales(base, codigo);
        return;
    }
    // Deletion and inserts form one transaction, so that a failure halfway does not leave the user
    // with part of his areas.
    db::Transaction t(base);
    base.exec(QStringLiteral("DELETE FROM Permiso WHERE Usuario = :u"),
              {{QStringLiteral("u"), codigo}});
    const db::ResultSet areas =
        base.select(QStringLiteral("SELECT Codigo, Modulo, Clase FROM Acceso ORDER BY Codigo"));
    // Modulo and Clase are copied from the area into the permission row; RellenaPermisos filters
    // on that copy of Modulo, not on the area's.
    for (const auto &a : areas.rows)
        base.exec(QStringLiteral("INSERT INTO Permiso (Usuario, Acceso, Modulo, Clase, Permiso) "
                                 "VALUES (:u, :a, :m, :c, :p)"),
                  {{QStringLiteral("u"), codigo},
                   {QStringLiteral("a"), a[0]},
                   {QStringLiteral("m"), a[1]},
                   {QStringLiteral("c"), a[2]},
                   {QStringLiteral("p"), 0}});
    t.commit();
}

// The column of the current cell is also the number of the bit. With no cell selected, column 0 is
// taken, which is the permission to open.
void TFormUsuario::CambiaPermisoSeleccionado()
{
    const QModelIndex i = DBGridPer->currentIndex();
    CambiaPermiso(i.isValid() ? i.column() : 0);
}

// Toggles one bit of the current row's word and writes it at once, with no later save. With the
// word 7 (open, new, modify), column 2 gives 3; column 0 gives 6, which has lost "open" and so
// becomes 0. Turning "open" on again gives 1: the other permissions do not come back.
void TFormUsuario::CambiaPermiso(int columna)
{
    if (EsSupervisor()) {
        ui::error(kNoPermitida, this);
        return;
    }
    if (!Per->Active() || Per->IsEmpty() || columna < 0 || columna > 5)
        return;
    // An empty cell means that the area has no such permission, so there is nothing to toggle.
    if (Per->FieldByName(QStringLiteral("P%1").arg(columna + 1)).AsString().isEmpty() ||
        !PreguntaGuardar(*Usu))
        return;
    const int fila = Per->FieldByName(QStringLiteral("Codigo")).AsInteger();
    int32_t palabra = InvierteBit(Per->FieldByName(QStringLiteral("Permiso")).AsInteger(), columna);
    // Without "open" nothing else of the area is allowed.
    if (columna == 0 && !BitActivo(palabra, 0))
        palabra = 0;
    DApp->Base().exec(QStringLiteral("UPDATE Permiso SET Permiso = :p WHERE Codigo = :c"),
                      {{QStringLiteral("p"), palabra}, {QStringLiteral("c"), fila}});
    // Read again in place, not reopened: the grid keeps its scroll and the row its place on the
    // screen, so that a second click there falls on the same row.
    const QModelIndex celda = DBGridPer->currentIndex();
    Per->Refresh();
    // The row is found again by its code, because its position may differ after the refresh if the
    // table changed meanwhile.
    if (Per->FieldByName(QStringLiteral("Codigo")).AsInteger() != fila)
        Per->Locate(QStringLiteral("Codigo"), fila);
    // RecNo counts from 1 and the rows of the model from 0, so record 12 is row 11. The column is
    // restored too, so that the space bar goes on toggling the same permission.
    if (celda.isValid())
        DBGridPer->setCurrentIndex(DBGridPer->model()->index(Per->RecNo() - 1, celda.column()));
}

// Common path of the commands that write one value in all the user's rows. The statement must take
// :u, the user's code, as its only parameter. The tests run from left to right: with no user
// nothing is asked, and the confirmation comes only after a pending edit has been dealt with.
void TFormUsuario::cambiaTodos(const QString &pregunta, const QString &sentencia, bool protegido)
{
    if (protegido && EsSupervisor()) {
        ui::error(kNoPermitida, this);
        return;
    }
    const int codigo = usuarioActualDeVentana();
    if (codigo == 0 || !PreguntaGuardar(*Usu) || !ui::confirm(pregunta, this))
        return;
    struct Reabre
    {
        TFormUsuario *f;
        ~Reabre() { f->RellenaPermisos(); }
    } reabre{this};
    DApp->Base().exec(sentencia, {{QStringLiteral("u"), codigo}});
}

// The same word goes to every area, also to those that lack some label; their cells stay empty.
void TFormUsuario::ActivarTodo()
{
    cambiaTodos(
        QStringLiteral("¿Activar todos los permisos?"),
        QStringLiteral("UPDATE Permiso SET Permiso = %1 WHERE Usuario = :u").arg(kPermisoTotal),
        true);
}

void TFormUsuario::DesactivarTodo()
{
    cambiaTodos(QStringLiteral("¿Desactivar todos los permisos?"),
                QStringLiteral("UPDATE Permiso SET Permiso = 0 WHERE Usuario = :u"), true);
}

// Clears bit 3, "delete", in every area and leaves the other bits alone, which is why it cannot
// use cambiaTodos with one fixed value.
void TFormUsuario::DesactivarEliminar()
{
    // Nothing could give the Supervisor his deletes back.
    if (EsSupervisor()) {
        ui::error(kNoPermitida, this);
        return;
    }
    const int codigo = usuarioActualDeVentana();
    if (codigo == 0 || !PreguntaGuardar(*Usu) ||
        !ui::confirm(
            QStringLiteral("¿Desactivar todos los permisos de eliminar en todo el programa?"),
            this))
        return;
    struct Reabre
    {
        TFormUsuario *f;
        ~Reabre() { f->RellenaPermisos(); }
    } reabre{this};
    db::Database &base = DApp->Base();
    db::Transaction t(base);
    const db::ResultSet filas =
        base.select(QStringLiteral("SELECT Codigo, Permiso FROM Permiso WHERE Usuario = :u"),
                    {{QStringLiteral("u"), codigo}});
    // Each row gets its own result: 15 (1111 in binary) becomes 7, and a 7 stays 7. All the rows
    // are changed in one transaction.
    for (const auto &f : filas.rows)
        base.exec(
            QStringLiteral("UPDATE Permiso SET Permiso = :p WHERE Codigo = :c"),
            {{QStringLiteral("p"), DesactivaBit(f[1].toInt(), 3)}, {QStringLiteral("c"), f[0]}});
    t.commit();
}

// The confirmation matters because an ordinary user loses every permission he had been given; see
// ActualizaMapaAcceso.
void TFormUsuario::ActualizaMapa()
{
    if (usuarioActualDeVentana() == 0 || !PreguntaGuardar(*Usu) ||
        !ui::confirm(QStringLiteral("¿Actualizar mapa de acceso?"), this))
        return;
    ActualizaMapaAcceso();
}

void TFormUsuario::BitBtnNuevoClick()
{
    if (!PreguntaGuardar(*Usu))
        return;
    DialogoNuevoUsuario d(this);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return;
    CreaUsuario(d.Edit->text().trimmed());
}

// Inserts the user, posts him and gives him his permission rows. It throws when any step fails,
// after leaving the dataset out of edit mode and the grid showing the row that is current then.
void TFormUsuario::CreaUsuario(const QString &nombre)
{
    Usu->Insert();
    try {
        Usu->FieldByName(QStringLiteral("Nombre")).SetAsString(nombre);
        // The user and his permission rows are saved together.
        GuardaConCodigo(*Usu, QStringLiteral("Usuario"), QStringLiteral("Codigo"), [this] {
            // The post has to come first: ActualizaMapaAcceso takes the user's code from the
            // current row, and the new permission rows refer to it.
            Usu->Post();
            ActualizaMapaAcceso();
        });
    } catch (...) {
        // A refused post leaves the row still being inserted, and it has to be cancelled; if the
        // failure came after the post, there is no edit to cancel.
        if (Usu->Editing())
            Usu->Cancel();
        RellenaPermisos();
        throw;
    }
    RellenaPermisos();
    actualizaSoloLectura();
}

void TFormUsuario::BitBtnArchivarClick()
{
    // A failed check throws from Post, so the message below is not reached. With nothing being
    // edited there is nothing to write, and the message is shown all the same.
    if (Usu->Editing())
        Usu->Post();
    ui::info(QStringLiteral("Usuario archivado."), this);
}

// Deletes the current user only if no listed table refers to him. All the references are collected
// before refusing, so the user sees the whole list at once.
void TFormUsuario::BitBtnEliminarClick()
{
    if (!Usu->Active() || Usu->IsEmpty())
        return;
    if (EsSupervisor()) {
        ui::error(kNoPermitida, this);
        return;
    }
    if (!PreguntaGuardar(*Usu))
        return;
    const int codigo = usuarioActualDeVentana();
    QString lineas;
    {
        // The block ends the wait cursor before any of the message boxes below is opened.
        ui::HourglassGuard reloj;
        // Adds a line to the message when a record of that table holds the user's code in that
        // field. A new table that refers to users needs its line here.
        const auto linea = [&](const char *tabla, const char *campo, const char *texto) {
            if (ExisteRegistro(QLatin1String(tabla), QLatin1String(campo), codigo))
                lineas += QStringLiteral("\n\t") + QString::fromUtf8(texto);
        };
        linea("tblTarea", "IDUsuario", "· Tareas, usuario propietario.");
        linea("tblTarea", "IDUsuario1", "· Tareas, usuario asignado.");
        linea("RegCom", "Usuario", "· Registro de comunicados.");
        linea("tblDocumento", "IDUsuario", "· Archivex.");
    }
    if (!lineas.isEmpty()) {
        ui::error(QStringLiteral("Operación cancelada. El usuario seleccionado está relacionado "
                                 "con registros en:\n") +
                      lineas +
                      QStringLiteral("\n\nPara eliminar el registro seleccionado, tendrá que "
                                     "eliminar primero los registros relacionados."),
                  this);
        return;
    }
    if (!ui::confirm(QStringLiteral("¿Eliminar usuario?"), this))
        return;
    {
        db::Database &base = DApp->Base();
        // The permission rows and the user go together: if deleting the user throws, as
        // BeforeDelete can, the commit is not reached.
        db::Transaction t(base);
        base.exec(QStringLiteral("DELETE FROM Permiso WHERE Usuario = :u"),
                  {{QStringLiteral("u"), codigo}});
        Usu->Delete();
        t.commit();
    }
    RellenaPermisos();
    ui::info(QStringLiteral("Usuario eliminado."), this);
}

bool TFormUsuario::puedeCerrar()
{
    // Stays false if the question itself fails, for example on a save that is refused, and the
    // window remains open with the data typed.
    bool ok = false;
    ui::guarded(this, [&] { ok = PreguntaGuardar(*Usu); });
    return ok;
}

// QDialog::closeEvent calls reject() on a visible dialog, which is overridden below. m_cerrando
// tells it that the question has already been answered, so it is not asked twice.
void TFormUsuario::closeEvent(QCloseEvent *e)
{
    if (!m_cerrando && !puedeCerrar()) {
        e->ignore();
        return;
    }
    m_cerrando = true;
    QDialog::closeEvent(e);
    m_cerrando = false;
}

// Escape arrives here without a close event, so the pending edit has to be asked about here too.
void TFormUsuario::reject()
{
    if (!m_cerrando && !puedeCerrar())
        return;
    m_cerrando = true;
    QDialog::reject();
    m_cerrando = false;
}

bool TFormUsuario::eventFilter(QObject *o, QEvent *e)
{
    // The space bar toggles the selected permission.
    if (o == DBGridPer && e->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(e)->key() == Qt::Key_Space) {
        ui::guarded(this, [this] { CambiaPermisoSeleccionado(); });
        // The key is used up here; passed on, the grid would act on the space bar as well.
        return true;
    }
    return QDialog::eventFilter(o, e);
}

void AbreUsuarios(QWidget *owner, int codigo)
{
    TFormUsuario f(owner);
    // Code 0 leaves the window on the first user. Moving to another one runs AfterScroll, so his
    // permissions are loaded before the window is shown.
    if (codigo != 0)
        f.Usu->Locate(QStringLiteral("Codigo"), codigo);
    ui::EjecutaModal(f);
}
