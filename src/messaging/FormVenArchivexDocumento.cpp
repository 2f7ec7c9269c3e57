/*
 * Runs the dialog that describes one archived document: its class, title, note and the record it
 * is linked to. CreateNuevo opens it for a file not yet filed and CreateDocumento for a stored
 * row; both fill the fields with m_cargando set, so that loading does not count as an edit. User
 * changes pass through Modificado, which moves the state on and refreshes the buttons. Archivar
 * then works in two steps, Guarda for the row and ArchivaFichero for the file, because the copy
 * needs the row's number. Other code opens the window through callbacks registered at the end.
 */
#include "FormVenArchivexDocumento.h"

#include "Archivex.h"
#include "FormClaseArchivex.h"
#include "FormDlgArchivexEnviar.h"
#include "core/Ayuda.h"
#include "core/Configuracion.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"
#include "ui/FormLisBusca.h"
#include "ui/FormRegistro.h"
#include "ui/Selecciona.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <array>
#include <memory>

namespace {

// Per link kind: the query of its record (id bound as :id) and how its columns make the three
// lines; a line of two columns joins them with a blank, "/" joins with " / ".
struct Descripcion
{
    const char *sql;
    // The indexes follow the column order of the SELECT beside them, so a column inserted in the
    // middle of a query shifts every index after it.
    std::array<const char *, 3> lineas; // column indexes: "0", "1 2", "3/4"
};

// The position in the table is the link kind less one: kind 8 reads d[7], the policy query. The
// order must therefore match the cases of SeleccionaEnlazado and the areas of
// AreaDocumentosArchivex, and new kinds go at the end. The joins are inner, so a record whose
// joined row is missing yields no row and counts as not found.
const Descripcion *DescripcionDe(int enlace)
{
    static const Descripcion d[] = {
        {"SELECT Cliente, Nif, Via, Direccion FROM Cliente WHERE Codigo = :id", {"0", "1", "2 3"}},
        {"SELECT Compania, Cif, Via, Direccion FROM Compania WHERE Codigo = :id",
         {"0", "1", "2 3"}},
        {"SELECT r.Ramo, r.Grupo, g.Grupo, c.Compania FROM Ramo r JOIN Grupo g ON g.Codigo = "
         "r.Grupo JOIN Compania c ON c.Codigo = r.Compania WHERE r.Codigo = :id",
         {"0", "1 2", "3"}},
        {"SELECT Subagente, Nif, Via, Direccion FROM Subagent WHERE Codigo = :id",
         {"0", "1", "2 3"}},
        {"SELECT Proveedor, Nif, Via, Direccion FROM Proveedo WHERE Codigo = :id",
         {"0", "1", "2 3"}},
        {"SELECT Perito, Nif, Via, Direccion FROM Perito WHERE Codigo = :id", {"0", "1", "2 3"}},
        {"SELECT Nombre, Nif, Via, Direccion FROM Taller WHERE Codigo = :id", {"0", "1", "2 3"}},
        {"SELECT c.Nif, c.Cliente, p.MatRef, p.Riesgo1, p.Poliza FROM Poliza p JOIN Cliente c ON "
         "c.Codigo = p.Tomador WHERE p.Codigo = :id",
         {"0 1", "2 3", "4"}},
        {"SELECT c.Nif, c.Cliente, p.MatRef, p.Riesgo1, p.Poliza, r.RecCia FROM Recibo r JOIN "
         "Cliente c ON c.Codigo = r.Tomador JOIN Poliza p ON p.Codigo = r.Poliza WHERE r.Codigo = "
         ":id",
         {"0 1", "2 3", "4/5"}},
        {"SELECT Titulo, Fecha, Entidad FROM RecBan WHERE Codigo = :id", {"0", "1", "2"}},
        {"SELECT l.Fecha, c.Compania, l.Sit FROM CiaLiq l JOIN Compania c ON c.Codigo = l.Cia "
         "WHERE l.Codigo = :id",
         {"0", "1", "2"}},
        {"SELECT l.Fecha, s.Subagente, l.Sit FROM SubLiq l JOIN Subagent s ON s.Codigo = l.Sub "
         "WHERE l.Codigo = :id",
         {"0", "1", "2"}},
        {"SELECT l.Fecha, p.Proveedor, l.Sit FROM ProLiq l JOIN Proveedo p ON p.Codigo = l.Pro "
         "WHERE l.Codigo = :id",
         {"0", "1", "2"}},
        {"SELECT c.Nif, c.Cliente, s.MatRef, s.Riesgo, p.Poliza, s.SinCia FROM Siniestr s JOIN "
         "Cliente c ON c.Codigo = s.Tomador JOIN Poliza p ON p.Codigo = s.Poliza WHERE s.Codigo = "
         ":id",
         {"0 1", "2 3", "4/5"}},
        {"SELECT e.Concepto, c.Nif, c.Cliente, s.Subagente FROM Entrega e JOIN Cliente c ON "
         "c.Codigo = e.Cliente JOIN Subagent s ON s.Codigo = e.Subagente WHERE e.Codigo = :id",
         {"0", "1 2", "3"}},
        {"SELECT a.Concepto, c.Compania, p.Proveedor FROM Anticipo a JOIN Compania c ON c.Codigo "
         "= a.Compania JOIN Proveedo p ON p.Codigo = a.Proveedor WHERE a.Codigo = :id",
         {"0", "1", "2"}},
        {"SELECT Inspector, Nif, Via, Direccion FROM tblInspector WHERE IDInspector = :id",
         {"0", "1", "2 3"}},
        {"SELECT Patrimonio, MatRef, Via, Direccion FROM Patrimo WHERE IDPatrimonio = :id",
         {"0", "1", "2 3"}},
    };
    // The bounds come from the table's own size, so a new entry needs no change here; kind 0, the
    // blank choice of the combo, answers null.
    return enlace >= 1 && enlace <= int(std::size(d)) ? &d[enlace - 1] : nullptr;
}

// Dates are formatted here because QVariant would give them in ISO form; a date with time loses
// its time.
QString Texto(const QVariant &v)
{
    if (v.metaType().id() == QMetaType::QDate || v.metaType().id() == QMetaType::QDateTime)
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    return v.toString();
}

// Opens the chooser that belongs to the link kind and answers the chosen id. Callers take 0 as
// "nothing to change", which covers both the blank kind and kind 18.
int SeleccionaEnlazado(int enlace)
{
    switch (enlace) {
    case 1:
        return SeleccionaCliente(0);
    case 2:
        return SeleccionaCompania(0);
    case 3:
        return SeleccionaProducto(0);
    case 4:
        return SeleccionaSubAgente(0);
    case 5:
        return SeleccionaProveedor(0);
    case 6:
        return SeleccionaPerito(0);
    case 7:
        return SeleccionaTaller(0);
    case 8:
        return SeleccionaPoliza();
    case 9:
        return SeleccionaRecibo(0);
    case 10:
        return SeleccionaRemesa();
    case 11:
        return SeleccionaLiqCompania();
    case 12:
        return SeleccionaLiqSubagente();
    case 13:
        return SeleccionaLiqProveedor();
    case 14:
        return SeleccionaSiniestro();
    case 15:
        return SeleccionaEntrega(0);
    case 16:
        return SeleccionaAnticipo(0);
    case 17:
        return SeleccionaInspector(0);
    default:
        return 0; // insured objects: the id is typed
    }
}

} // namespace

// Answers three lines for a record that exists and an empty list otherwise. PonIdEnlace relies on
// that difference to tell a valid id from an invalid one, so a found record must give lines even
// when its columns are blank.
QStringList DescripcionEnlaceArchivex(int enlace, int id)
{
    const Descripcion *d = DescripcionDe(enlace);
    if (!d || id == 0)
        return {};
    const db::ResultSet rs =
        DApp->Base().select(QString::fromLatin1(d->sql), {{QStringLiteral("id"), id}});
    if (rs.rows.size() != 1)
        return {};
    QStringList lineas;
    for (const char *l : d->lineas) {
        const QString s = QString::fromLatin1(l);
        // The separator is read from the whole line before it is split: "4/5" gives columns 4 and
        // 5 joined as "A / B", while "2 3" gives "A B".
        const bool barra = s.contains(QLatin1Char('/'));
        QStringList partes;
        for (const QString &c : s.split(QRegularExpression(QStringLiteral("[ /]"))))
            partes << Texto(rs.rows.front().value(c.toInt()));
        // Trimming removes the stray blank when one of two joined columns is empty; the " / " form
        // keeps its slash, so an empty second column still shows that it is missing.
        lineas << (barra ? partes.join(QStringLiteral(" / "))
                         : partes.join(QLatin1Char(' ')).trimmed());
    }
    return lineas;
}

// Maps a link kind to the permission area that governs its documents. Kinds 1 and 18 share 114,
// kinds 2 to 16 run from 115 to 129 (kind 8 gives 121), and 17 stands apart at 138. Other values
// give 0, meaning no area.
int AreaDocumentosArchivex(int enlace)
{
    if (enlace == 1 || enlace == 18)
        return 114;
    if (enlace >= 2 && enlace <= 16)
        return enlace + 113;
    return enlace == 17 ? 138 : 0;
}

// Builds the fields and loads both combos from the database, but leaves the record empty: the two
// Create functions fill it and set the state.
TFormVenArchivexDocumento::TFormVenArchivexDocumento(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormVenArchivexDocumento"));
    setWindowTitle(QStringLiteral("Documento ARCHIVEX"));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto *g = new QGridLayout;
    auto ro = [](const char *nombre) {
        auto *e = new QLineEdit;
        e->setObjectName(QString::fromLatin1(nombre));
        e->setReadOnly(true);
        return e;
    };
    EditID = ro("EditID");
    EditFecha = ro("EditFechaHora");
    EditUsuario = ro("EditUsuario");
    ComboClase = new QComboBox;
    ComboClase->setObjectName(QStringLiteral("ComboClase"));
    ComboClase->setMaxVisibleItems(16);
    // The blank entry with value 0 must stay first. Lookups elsewhere use max(0, findData(x)), so
    // a value missing from the list falls back to this entry, and Guarda refuses it as not
    // specified.
    ComboClase->addItem(QString(), 0);
    for (const auto &r : DApp->Base()
                             .select(QStringLiteral("SELECT IDDocumentoClase, DocumentoClase FROM "
                                                    "tblDocumentoClase ORDER BY DocumentoClase"))
                             .rows)
        ComboClase->addItem(r.value(1).toString(), r.value(0));
    EditDocumento = new QLineEdit;
    EditDocumento->setObjectName(QStringLiteral("EditDocumento"));
    EditDocumento->setMaxLength(50);
    EditDocumento->setToolTip(QStringLiteral("Título o descripción del documento"));
    ComboEnlace = new QComboBox;
    ComboEnlace->setObjectName(QStringLiteral("ComboEnlace"));
    ComboEnlace->setMaxVisibleItems(16);
    ComboEnlace->addItem(QString(), 0);
    for (const auto &r :
         DApp->Base()
             .select(QStringLiteral("SELECT IDDocumentoEnlace, DocumentoEnlace FROM "
                                    "tblDocumentoEnlace WHERE Modulo IN (1, 2, 3, 4) ORDER BY "
                                    "IDDocumentoEnlace"))
             .rows)
        ComboEnlace->addItem(r.value(1).toString(), r.value(0));
    LabelId = new QLabel(QStringLiteral("ID"));
    LabelId->setObjectName(QStringLiteral("LabelId"));
    LabelId->setStyleSheet(QStringLiteral("color: blue"));
    LabelId->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so the event filter turns a mouse release on it into a call to
    // EligeEnlazado.
    LabelId->installEventFilter(this);
    EditIdEnlace = new QLineEdit;
    EditIdEnlace->setObjectName(QStringLiteral("EditIdEnlace"));
    // The upper limit of nine digits fits in an int, so the toInt calls on this text cannot
    // overflow.
    EditIdEnlace->setValidator(new QIntValidator(0, 999999999, EditIdEnlace));
    EditIdEnlace->installEventFilter(this);
    EditIdEnlace->setMaximumWidth(120);
    ListDescripcion = new QListWidget;
    ListDescripcion->setObjectName(QStringLiteral("ListDescripcion"));
    ListDescripcion->setFocusPolicy(Qt::NoFocus);
    // Room for the three lines that a description has, plus a few pixels for the frame.
    ListDescripcion->setFixedHeight(ListDescripcion->fontMetrics().height() * 3 + 12);
    EditNota = new QPlainTextEdit;
    EditNota->setObjectName(QStringLiteral("EditNota"));
    EditNota->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ComboClase->installEventFilter(this);

    int f = 0;
    // Adds a labelled row and advances f, which is captured by reference; the rows added by hand
    // below continue from the same counter.
    auto fila = [&](const char *texto, QWidget *w) {
        g->addWidget(new QLabel(QString::fromUtf8(texto)), f, 0);
        g->addWidget(w, f++, 1, 1, 2);
    };
    fila("ID Documento", EditID);
    fila("Fecha/hora", EditFecha);
    fila("Usuario", EditUsuario);
    fila("Clasificación", ComboClase);
    fila("Documento", EditDocumento);
    fila("Enlazado", ComboEnlace);
    g->addWidget(LabelId, f, 0);
    g->addWidget(EditIdEnlace, f++, 1);
    g->addWidget(ListDescripcion, f++, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Nota")), f, 0, Qt::AlignTop);
    g->addWidget(EditNota, f++, 1, 1, 2);
    g->setColumnStretch(1, 1);

    auto boton = [this](const char *nombre, const char *texto, const char *pista) {
        auto *b = new QPushButton(QString::fromUtf8(texto));
        b->setObjectName(QString::fromLatin1(nombre));
        if (pista)
            b->setToolTip(QString::fromUtf8(pista));
        // In a QDialog an auto-default button is pressed by Enter. Here Enter opens the choosers
        // from the class and id fields, so no button may claim it.
        b->setAutoDefault(false);
        return b;
    };
    BitBtnDocumento = boton("BitBtnDocumento", "&Documento", "Visualizar documento");
    BitBtnArchivar = boton("BitBtnArchivar", "&Archivar", "Archivar documento");
    BitBtnEnviar = boton("BitBtnEnviar", "En&viar", nullptr);
    BitBtnCerrar = boton("BitBtnCerrar", "&Cerrar", "Cerrar ventana");
    BitBtnAyuda = boton("BitBtnAyuda", "F1 Ayuda", "Muestra ayuda");
    auto *v = new QVBoxLayout;
    for (QPushButton *b : {BitBtnDocumento, BitBtnArchivar, BitBtnEnviar, BitBtnCerrar})
        v->addWidget(b);
    v->addStretch();
    v->addWidget(BitBtnAyuda);
    auto *h = new QHBoxLayout(this);
    h->addLayout(g, 1);
    h->addLayout(v);

    connect(BitBtnDocumento, &QPushButton::clicked, this, [this] { AbreFichero(this, Fichero); });
    connect(BitBtnArchivar, &QPushButton::clicked, this, [this] { Archivar(); });
    connect(BitBtnEnviar, &QPushButton::clicked, this, &TFormVenArchivexDocumento::Enviar);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BitBtnAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("62250")); });
    // activated fires only when the user picks an entry, not on setCurrentIndex, so loading a row
    // does not run PonEnlace and lose its id.
    connect(ComboEnlace, &QComboBox::activated, this,
            [this](int i) { PonEnlace(ComboEnlace->itemData(i).toInt()); });
    connect(ComboClase, &QComboBox::activated, this, [this] { Modificado(); });
    connect(EditDocumento, &QLineEdit::textEdited, this, [this] { Modificado(); });
    // Unlike textEdited, textChanged also fires when the program sets the text, as CreateDocumento
    // does with the stored note, hence the test of m_cargando.
    connect(EditNota, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_cargando)
            Modificado();
    });
    // editingFinished also comes when the field merely loses focus. The modified flag is set by
    // typing and cleared by setText, so the record is looked up only after the user has changed
    // the number.
    connect(EditIdEnlace, &QLineEdit::editingFinished, this, [this] {
        if (EditIdEnlace->isModified()) {
            EditIdEnlace->setModified(false);
            PonIdEnlace(EditIdEnlace->text().toInt());
        }
    });
    resize(640, 460);
    QApplication::restoreOverrideCursor();
}

// Prepares a window for a file that has no row yet. Nothing is written until Archivar; the moment
// taken here becomes the row's date and also the date under which the file is archived. The caller
// owns the window returned.
TFormVenArchivexDocumento *TFormVenArchivexDocumento::CreateNuevo(QWidget *owner,
                                                                  const QString &fichero,
                                                                  int enlace, int idEnlace,
                                                                  bool conservar)
{
    auto *f = new TFormVenArchivexDocumento(owner);
    f->m_estado = Estado::Nuevo;
    f->FicheroPendiente = true;
    f->FechaHora = QDateTime::currentDateTime();
    f->IDUsuario = UsuarioActual;
    f->Fichero = fichero;
    f->ConservarFichero = conservar;
    f->m_cargando = true;
    f->EditID->setText(QStringLiteral("0"));
    f->EditFecha->setText(f->FechaHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    f->EditUsuario->setText(
        DApp->Base()
            .scalar(QStringLiteral("SELECT Nombre FROM Usuario WHERE Codigo = :u"),
                    {{QStringLiteral("u"), f->IDUsuario}})
            .toString());
    // The kind goes first: PonEnlace resets the id to 0, and PonIdEnlace looks the id up under the
    // kind currently selected.
    f->PonEnlace(enlace);
    f->PonIdEnlace(idEnlace);
    f->m_cargando = false;
    // Modificado returns at once while loading and so never reached Botones; the buttons are set
    // here instead.
    f->Botones();
    return f;
}

// Loads a stored row, or answers null when the number does not exist. The left join keeps a
// document visible when its user is no longer in the table; the name is then blank.
TFormVenArchivexDocumento *TFormVenArchivexDocumento::CreateDocumento(QWidget *owner, int documento)
{
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT d.IDDocumento, d.FechaHora, d.IDUsuario, d.Documento, "
                       "d.IDDocumentoClase, d.IDDocumentoEnlace, d.IDEnlace, d.Nota, u.Nombre "
                       "FROM tblDocumento d LEFT JOIN Usuario u ON u.Codigo = d.IDUsuario "
                       "WHERE d.IDDocumento = :d"),
        {{QStringLiteral("d"), documento}});
    if (rs.rows.empty())
        return nullptr;
    const auto &r = rs.rows.front();
    auto *f = new TFormVenArchivexDocumento(owner);
    f->m_cargando = true;
    f->IDDocumento = r.value(0).toInt();
    f->FechaHora = r.value(1).toDateTime();
    f->IDUsuario = r.value(2).toInt();
    f->EditID->setText(QString::number(f->IDDocumento));
    f->EditFecha->setText(f->FechaHora.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    f->EditUsuario->setText(r.value(8).toString());
    f->EditDocumento->setText(r.value(3).toString());
    f->ComboClase->setCurrentIndex(std::max(0, f->ComboClase->findData(r.value(4).toInt())));
    // The index is set directly instead of through PonEnlace, which would also reset the id.
    // PonIdEnlace follows because its query depends on this kind; if the linked record is gone,
    // the field shows 0.
    f->ComboEnlace->setCurrentIndex(std::max(0, f->ComboEnlace->findData(r.value(5).toInt())));
    f->PonIdEnlace(r.value(6).toInt());
    f->EditNota->setPlainText(r.value(7).toString());
    // The path is worked out from number and date, not stored in the row, so both must be loaded
    // before this point.
    f->Fichero = RutaDocumento(f->IDDocumento, f->FechaHora.date());
    f->m_cargando = false;
    f->m_estado = Estado::Consulta;
    // Without the right to modify, the row is only shown.
    const int area = AreaDocumentosArchivex(r.value(5).toInt());
    if (area && !TienePermiso(area, 2)) {
        f->BitBtnArchivar->hide();
        for (QWidget *w : std::initializer_list<QWidget *>{
                 f->EditDocumento, f->ComboClase, f->ComboEnlace, f->EditIdEnlace, f->EditNota}) {
            // Disabling also closes the indirect ways in: EligeEnlazado checks that the id field
            // is enabled before a click on the label opens a chooser, and the event filter checks
            // the class combo.
            w->setEnabled(false);
        }
    }
    f->Botones();
    return f;
}

// Every change made by the user ends here. Only Consulta moves to Editado; a new row stays Nuevo,
// because Guarda chooses between INSERT and UPDATE by that state.
void TFormVenArchivexDocumento::Modificado()
{
    if (m_cargando)
        return;
    if (m_estado == Estado::Consulta)
        m_estado = Estado::Editado;
    LabelId->setText(QStringLiteral("Nº ") + ComboEnlace->currentText());
    Botones();
}

// Viewing and sending work on the archived file, so they wait until the row is saved and the copy
// made; Archivar is enabled in exactly the opposite case. Call this after any change to the state
// or to FicheroPendiente.
void TFormVenArchivexDocumento::Botones()
{
    const bool pendiente = Editando() || FicheroPendiente;
    BitBtnArchivar->setEnabled(pendiente);
    BitBtnDocumento->setEnabled(!pendiente);
    BitBtnEnviar->setEnabled(!pendiente);
    if (m_estado == Estado::Consulta)
        LabelId->setText(QStringLiteral("ID ") + ComboEnlace->currentText());
}

// Changing the kind drops the id, since the same number under another kind would name an unrelated
// record.
void TFormVenArchivexDocumento::PonEnlace(int enlace)
{
    ComboEnlace->setCurrentIndex(std::max(0, ComboEnlace->findData(enlace)));
    PonIdEnlace(0);
    Modificado();
}

// Shows the record's description, or sets the id to 0 when there is none. Typing 57 for a client
// that does not exist leaves an empty list and a 0, which Guarda later refuses.
void TFormVenArchivexDocumento::PonIdEnlace(int id)
{
    ListDescripcion->clear();
    const QStringList d = DescripcionEnlaceArchivex(ComboEnlace->currentData().toInt(), id);
    if (d.isEmpty())
        id = 0;
    ListDescripcion->addItems(d);
    EditIdEnlace->setText(QString::number(id));
    Modificado();
}

void TFormVenArchivexDocumento::EligeEnlazado()
{
    if (!EditIdEnlace->isEnabled())
        return;
    const int id = SeleccionaEnlazado(ComboEnlace->currentData().toInt());
    if (id != 0)
        PonIdEnlace(id);
}

// On leaving the class combo, an empty title takes the class name as its default; a title already
// present is left alone. setText does not emit textEdited, so Modificado is called by hand.
void TFormVenArchivexDocumento::SalirClase()
{
    if (Editando() && EditDocumento->text().isEmpty() && ComboClase->currentData().toInt() > 0) {
        EditDocumento->setText(ComboClase->currentText());
        Modificado();
    }
}

// Handles clicks on the label and keys in the id and class fields. Answering true consumes the
// event: without it, Escape in the class combo would go on to the dialog and close it.
bool TFormVenArchivexDocumento::eventFilter(QObject *o, QEvent *e)
{
    if (o == LabelId && e->type() == QEvent::MouseButtonRelease) {
        EligeEnlazado();
        return true;
    }
    if (e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(e)->key();
        const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
        if (o == EditIdEnlace && enter) {
            EligeEnlazado();
            return true;
        }
        if (o == ComboClase && ComboClase->isEnabled() && (enter || k == Qt::Key_Escape)) {
            // Enter opens the class chooser, and a 0 from it leaves the class as it was. Escape
            // skips the chooser and uses 0 on purpose, which selects the blank entry.
            const int c = enter ? SeleccionaArchivexClase() : 0;
            if (enter && c == 0)
                return true;
            ComboClase->setCurrentIndex(std::max(0, ComboClase->findData(c)));
            Modificado();
            return true;
        }
    }
    if (o == ComboClase && e->type() == QEvent::FocusOut)
        SalirClase();
    return QDialog::eventFilter(o, e);
}

// Checks the required fields, then inserts or updates the row. Failures leave as exceptions, which
// Archivar catches through ui::guarded. The members change only after the commit, so a failed save
// keeps its state and number and can be tried again.
void TFormVenArchivexDocumento::Guarda()
{
    if (ComboClase->currentData().toInt() <= 0)
        throw db::Error(QStringLiteral("No se ha especificado valor para el campo Clasificación"));
    if (ComboEnlace->currentData().toInt() <= 0)
        throw db::Error(QStringLiteral("No se ha especificado valor para el campo Enlazado"));
    if (EditIdEnlace->text().toInt() <= 0)
        throw db::Error(QStringLiteral("No se ha especificado valor para el campo ID enlace"));
    if (EditDocumento->text().trimmed().isEmpty())
        throw db::Error(QStringLiteral("No se ha especificado valor para el campo Documento"));
    db::Database &base = DApp->Base();
    db::Params p{{QStringLiteral("d"), EditDocumento->text().trimmed()},
                 {QStringLiteral("c"), ComboClase->currentData().toInt()},
                 {QStringLiteral("e"), ComboEnlace->currentData().toInt()},
                 {QStringLiteral("i"), EditIdEnlace->text().toInt()},
                 {QStringLiteral("o"), EditNota->toPlainText().isEmpty()
                                           ? QVariant()
                                           : QVariant(EditNota->toPlainText())}};
    db::Transaction t(base);
    int numero = IDDocumento;
    if (m_estado == Estado::Nuevo) {
        // The number is taken inside the same transaction as the INSERT that uses it.
        numero = SiguienteCodigo(QStringLiteral("tblDocumento"), QStringLiteral("IDDocumento"));
        p.append({QStringLiteral("f"), FechaHora});
        p.append({QStringLiteral("u"), IDUsuario});
        p.append({QStringLiteral("n"), numero});
        base.exec(QStringLiteral("INSERT INTO tblDocumento (IDDocumento, FechaHora, IDUsuario, "
                                 "Documento, IDDocumentoClase, IDDocumentoEnlace, IDEnlace, "
                                 "Nota) VALUES (:n, :f, :u, :d, :c, :e, :i, :o)"),
                  p);
    } else {
        p.append({QStringLiteral("n"), numero});
        // Date and user are left out of the UPDATE: they belong to the creation of the row, and
        // the date also determines where the archived file is found.
        base.exec(QStringLiteral("UPDATE tblDocumento SET Documento = :d, IDDocumentoClase = :c, "
                                 "IDDocumentoEnlace = :e, IDEnlace = :i, Nota = :o WHERE "
                                 "IDDocumento = :n"),
                  p);
    }
    t.commit();
    IDDocumento = numero;
    EditID->setText(QString::number(numero));
    m_estado = Estado::Consulta;
}

// Needs a saved row, since the destination depends on IDDocumento. The source is removed only
// after the copy has returned; if that throws, the source remains and FicheroPendiente stays true.
void TFormVenArchivexDocumento::ArchivaFichero()
{
    const QString destino = CopiaAlArchivo(IDDocumento, FechaHora.date(), Fichero);
    if (!ConservarFichero)
        QFile::remove(Fichero);
    Fichero = destino;
    FicheroPendiente = false;
}

// Each step runs only if it is still due. When the row is saved but the copy fails, the state is
// already Consulta with the file pending, so the next attempt skips Guarda and repeats just the
// copy, without inserting a second row.
bool TFormVenArchivexDocumento::Archivar()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    bool ok = true;
    if (Editando())
        ok = ui::guarded(this, [this] { Guarda(); });
    // A copy that fails is reported; the row stays with its file pending, to be filed again.
    if (ok && FicheroPendiente)
        ok = ui::guarded(this, [this] { ArchivaFichero(); });
    QApplication::restoreOverrideCursor();
    Botones();
    return ok;
}

// The permission is checked against the area of the link kind currently selected in the combo.
void TFormVenArchivexDocumento::Enviar()
{
    if (!Autorizado(AreaDocumentosArchivex(ComboEnlace->currentData().toInt()), 5))
        return;
    TFormDlgArchivexEnviar d(this);
    d.Fichero = Fichero;
    ui::EjecutaModal(d);
}

// Answers whether the window may close, asking first when something is unsaved. The pending file
// is tested on its own because the row can be saved while its copy is not.
bool TFormVenArchivexDocumento::PuedeCerrar()
{
    if (!Editando() && !FicheroPendiente)
        return true;
    const QString t =
        (Insertando() ? QStringLiteral("Registro nuevo") : QStringLiteral("Registro modificado")) +
        QStringLiteral(", pulse\n\n\tSi. \t\t Para guardar.\n\n\tNo. \t\t Para descartar "
                       "cambios.\n\n\tCancelar. \t Para volver a la ficha.");
    const int r = ui::message(ui::Icon::Question, t, ui::Yes | ui::No | ui::Cancel, this);
    if (r == ui::Yes)
        return Archivar(); // a refused save or a failed copy keeps the window open
    return r == ui::No;    // a new row is discarded; its source file stays where it was
}

// The close button, Escape and the window's own close control all arrive here, so the question
// about unsaved changes is asked in one place.
void TFormVenArchivexDocumento::reject()
{
    if (PuedeCerrar())
        QDialog::reject();
}

void TFormVenArchivexDocumento::closeEvent(QCloseEvent *e)
{
    // The event is ignored so that closing depends on reject alone: QDialog::reject hides the
    // window if PuedeCerrar agrees, and otherwise it stays open.
    e->ignore();
    reject();
}

namespace {

// Takes ownership of the window and deletes it once the modal run ends. A null, which
// CreateDocumento gives for a number that does not exist, shows nothing.
void MuestraDocumento(TFormVenArchivexDocumento *f)
{
    if (!f)
        return;
    std::unique_ptr<TFormVenArchivexDocumento> propio(f);
    ui::EjecutaModal(*f);
}

// The constant exists for the side effect of its initialiser, which installs the callbacks while
// the program's static objects are set up. Through them other code can open this window without
// including its class. The first two open it without an owner; the third passes on the caller's
// window.
const bool registro = [] {
    VentanasArchivex &v = VentanasDeArchivex();
    v.nuevoDocumento = [](const QString &fichero, int enlace, int id, bool conservar) {
        MuestraDocumento(
            TFormVenArchivexDocumento::CreateNuevo(nullptr, fichero, enlace, id, conservar));
    };
    v.abreDocumento = [](int documento) {
        MuestraDocumento(TFormVenArchivexDocumento::CreateDocumento(nullptr, documento));
    };
    ServiciosDeEnlace().abreDocumento = [](QWidget *padre, int documento) {
        MuestraDocumento(TFormVenArchivexDocumento::CreateDocumento(padre, documento));
    };
    return true;
}();

} // namespace
