/*
 * Finds stored documents by number or by the beginning of their title and acts on the chosen row.
 * Buscar keeps the text and the kind of search in m_buscado and m_modo, Lee builds the statement
 * from those two, and the base class list fills Filas and the grid. The buttons work on the
 * current row, and those that may change the store read the same search again. Editing the text or
 * changing the kind of search empties the list, so the rows shown belong to the search last run.
 * Acciones enables the buttons from the rows and the permission area of the current one.
 */
#include "FormVenGesArchivex.h"

#include "Archivex.h"
#include "FormVenArchivexDocumento.h"
#include "core/Acciones.h"
#include "core/Anfitrion.h"
#include "core/Ayuda.h"
#include "core/Busqueda.h"
#include "core/DApp.h"
#include "core/Dominio.h"
#include "core/Permisos.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Turns null by itself when the window is deleted on closing, so AbreUnica is not left with a
// dangling pointer and can create a new window.
QPointer<TFormVenGesArchivex> FormVenGesArchivex;

namespace {

const QString kNoEncontrado =
    QStringLiteral("No se ha encontrado información para la consulta solicitada");

RegistroAccion regGestion("ActionGesArchivex", [](TAnfitrion &f) {
    f.AbreUnica(FormVenGesArchivex, [] { return new TFormVenGesArchivex; });
});
RegistroAccion regImportar("ActionArchivexImportar",
                           [](TAnfitrion &) { ImportaDocumentoArchivex(0, 0); });

} // namespace

TFormVenGesArchivex::TFormVenGesArchivex(QWidget *parent)
    : TListaArchivex({QStringLiteral("ID Documento"), QStringLiteral("Documento"),
                      QStringLiteral("Fecha/hora"), QStringLiteral("Clasificación"),
                      QStringLiteral("Enlace"), QStringLiteral("ID Enlace"),
                      QStringLiteral("Enlazado")},
                     parent)
{
    setObjectName(QStringLiteral("FormVenGesArchivex"));
    setWindowTitle(QStringLiteral("Gestión ARCHIVEX"));
    ComboBusca = new QComboBox;
    ComboBusca->setObjectName(QStringLiteral("ComboBusca"));
    ComboBusca->addItems({QStringLiteral("ID Documento"), QStringLiteral("Documento")});
    EditBusca = new QLineEdit;
    EditBusca->setObjectName(QStringLiteral("EditBusca"));
    for (auto [c, w] : {std::pair{0, 100}, {1, 380}, {2, 130}, {3, 220}, {4, 70}, {5, 90}})
        Grid->setColumnWidth(c, w);

    auto *busca = new QHBoxLayout;
    busca->addWidget(new QLabel(QStringLiteral("Buscar por")));
    busca->addWidget(ComboBusca);
    busca->addWidget(EditBusca, 1);
    BitBtnDigitalizar = boton("BitBtnDigitalizar", "&Digitalizar");
    BitBtnImportar = boton("BitBtnImportar", "I&mportar");
    BitBtnDocumento = boton("BitBtnDocumento", "D&ocumento");
    BitBtnAbrir = boton("BitBtnAbrir", "&Abrir");
    BitBtnEliminar = boton("BitBtnEliminar", "&Eliminar");
    BitBtnIrA = boton("BitBtnIrA", "I&r a ...");
    BitBtnCerrar = boton("BitBtnCerrar", "&Cerrar");
    BitBtnAyuda = boton("BitBtnAyuda", "F1 Ayuda");
    auto *botones = new QHBoxLayout;
    for (QPushButton *b : {BitBtnDigitalizar, BitBtnImportar, BitBtnDocumento, BitBtnAbrir,
                           BitBtnEliminar, BitBtnIrA})
        botones->addWidget(b);
    botones->addStretch();
    botones->addWidget(BitBtnAyuda);
    botones->addWidget(BitBtnCerrar);
    auto *v = new QVBoxLayout(this);
    v->addLayout(busca);
    v->addWidget(Grid, 1);
    v->addLayout(botones);

    connect(EditBusca, &QLineEdit::returnPressed, this, &TFormVenGesArchivex::Buscar);
    // textEdited fires for the user's typing and not for text set by code, so just a real edit
    // empties the list.
    connect(EditBusca, &QLineEdit::textEdited, this, &TFormVenGesArchivex::Cerrar);
    connect(ComboBusca, &QComboBox::currentIndexChanged, this, &TFormVenGesArchivex::Cerrar);
    // The row is -1 when the grid has no current cell, hence the range check before Filas is read.
    // A valid link kind sets the area first, because Acciones then tests permissions against it.
    connect(Grid, &QTableWidget::currentCellChanged, this, [this](int fila) {
        if (fila >= 0 && fila < Filas.size()) {
            const int k = Filas[fila].enlace;
            if (k >= 1 && k <= 17)
                Area = AreaDocumentosArchivex(k);
        }
        Acciones();
    });
    // Goes through the button, so a double click obeys the same permission and does nothing when
    // opening is disabled.
    connect(Grid, &QTableWidget::cellDoubleClicked, this, [this] {
        if (BitBtnAbrir->isEnabled())
            BitBtnAbrir->click();
    });
    connect(BitBtnDigitalizar, &QPushButton::clicked, this, [this] {
        DigitalizaArchivex(0, 0);
        Actualizar();
    });
    connect(BitBtnImportar, &QPushButton::clicked, this, [this] {
        ImportaDocumentoArchivex(0, 0);
        Acciones();
    });
    connect(BitBtnDocumento, &QPushButton::clicked, this, [this] {
        if (const int f = Fila(); f >= 0)
            AbreFicheroArchivex(Filas[f].id, Filas[f].fechaHora);
    });
    // The rows are read again afterwards, since the title or class may have been changed in the
    // document window.
    connect(BitBtnAbrir, &QPushButton::clicked, this, [this] {
        if (const int f = Fila(); f >= 0) {
            AbreDocumentoArchivex(Filas[f].id);
            Actualizar();
        }
    });
    connect(BitBtnEliminar, &QPushButton::clicked, this, &TFormVenGesArchivex::Eliminar);
    connect(BitBtnIrA, &QPushButton::clicked, this, &TFormVenGesArchivex::IrA);
    connect(BitBtnCerrar, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtnAyuda, &QPushButton::clicked, this,
            [this] { AbreAyuda(this, QStringLiteral("62100")); });
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1000, 600);
    // With no rows yet, the buttons that act on a document start disabled.
    Acciones();
    EditBusca->setFocus();
}

// Row buttons need both a filled list and a permission bit: 1 for the file, 0 or 2 for opening, 3
// for deleting. Going to the linked record needs just a row, and digitising and importing need
// just bit 1.
void TFormVenGesArchivex::Acciones()
{
    // Area 0 (nothing shown yet) allows everything.
    auto puede = [this](int bit) { return Area == 0 || TienePermiso(Area, bit); };
    const bool filas = !Filas.isEmpty();
    BitBtnDigitalizar->setEnabled(puede(1));
    BitBtnImportar->setEnabled(puede(1));
    BitBtnDocumento->setEnabled(filas && puede(1));
    BitBtnAbrir->setEnabled(filas && (puede(0) || puede(2)));
    BitBtnEliminar->setEnabled(filas && puede(3));
    BitBtnIrA->setEnabled(filas);
}

// Forgetting the search text matters as much as emptying the list: otherwise Actualizar would
// bring the old rows back.
void TFormVenGesArchivex::Cerrar()
{
    Vacia();
    m_buscado.clear();
    Acciones();
}

void TFormVenGesArchivex::Buscar()
{
    const QString texto = EditBusca->text().trimmed();
    if (texto.isEmpty()) {
        ui::error(QStringLiteral("Introduzca un valor para realizar la búsqueda"), this);
        return;
    }
    // A number is a whole number: anything else finds nothing.
    bool ok = true;
    // Text such as "12a", or a number too large for an int, sets ok to false. A title search skips
    // the test and keeps ok true.
    if (ComboBusca->currentIndex() == 0)
        texto.toInt(&ok);
    // Stored before Lee runs, because Lee reads these members and not the widgets.
    m_buscado = texto;
    m_modo = ComboBusca->currentIndex();
    if (ok)
        Lee();
    else
        Filas.clear();
    if (Filas.isEmpty()) {
        // Clears the grid too and drops the fruitless search, so a later Actualizar does not
        // repeat it.
        Cerrar();
        ui::error(kNoEncontrado, this);
        return;
    }
    Grid->setFocus();
}

// Repeats the last search after an operation; without one there is nothing to read.
void TFormVenGesArchivex::Actualizar()
{
    if (!m_buscado.isEmpty())
        Lee();
}

// The inner joins leave out a document whose class or link kind has no record. Mode 0 looks for
// one exact number; the other mode matches the start of the title.
void TFormVenGesArchivex::Lee()
{
    QString sql = QStringLiteral(
        "SELECT doc.IDDocumento, doc.Documento, doc.FechaHora, tip.DocumentoClase, "
        "doc.IDDocumentoEnlace, doc.IDEnlace, enl.DocumentoEnlace FROM tblDocumento doc "
        "INNER JOIN tblDocumentoClase tip ON tip.IDDocumentoClase = doc.IDDocumentoClase "
        "INNER JOIN tblDocumentoEnlace enl ON enl.IDDocumentoEnlace = doc.IDDocumentoEnlace "
        "WHERE ");
    db::Params p;
    if (m_modo == 0) {
        sql += QStringLiteral("doc.IDDocumento = :v ORDER BY doc.IDDocumento");
        p.append({QStringLiteral("v"), m_buscado.toInt()});
    } else {
        // Titles that begin with the text, whatever their capitals and accents; the text is bound.
        sql += ColumnaBusqueda(QStringLiteral("doc.Documento")) +
               QStringLiteral(" LIKE :v ESCAPE '\\' ORDER BY doc.Documento");
        // The backslash is escaped first; done last, it would double the ones added for % and _. A
        // text of 10% becomes 10\% and is bound as 10\%%, where just the final % is a wildcard.
        QString t = TextoBusqueda(m_buscado);
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
            .replace(QLatin1Char('%'), QStringLiteral("\\%"))
            .replace(QLatin1Char('_'), QStringLiteral("\\_"));
        p.append({QStringLiteral("v"), t + QLatin1Char('%')});
    }
    // Qualified to reach the base class's Lee, which takes the statement and its parameters.
    TListaArchivex::Lee(sql, p);
}

// The permission is asked for again here when an area is known, besides the button's state. The
// list is then read again from the same search, so a deleted row disappears.
void TFormVenGesArchivex::Eliminar()
{
    if (Fila() < 0 || (Area != 0 && !Autorizado(Area, 3)))
        return;
    EliminaActual();
    Lee();
}

void TFormVenGesArchivex::IrA()
{
    if (const int f = Fila(); f >= 0)
        AbreRegistroEnlazado(Filas[f].enlace, Filas[f].idEnlace);
}
