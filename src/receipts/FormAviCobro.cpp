#include "FormAviCobro.h"

#include "core/Acciones.h"
#include "core/Ayuda.h"
#include "core/DApp.h"
#include "core/Fechas.h"
#include "core/FormInicio.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "messaging/merge/FormDocEnviar.h"
#include "platform/db/DataSource.h"
#include "platform/db/Table.h"
#include "platform/ui/DBComboBox.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBMemo.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/FieldRow.h"
#include "policies/FormPoliza.h"
#include "receipts/AvisoCobro.h"
#include "receipts/FormAviCobSeleccion.h"
#include "receipts/QRAviCob.h"
#include "ui/DespachoTablas.h"
#include "ui/FormLisBusca.h"
#include "ui/IntroCampos.h"
#include "ui/ListaCabeceras.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

QPointer<TFormAviCobro> FormAviCobro;

namespace {

constexpr int kArea = 65;

QString campo(const char *n)
{
    return QString::fromLatin1(n);
}

QString texto(const char *s)
{
    return QString::fromUtf8(s);
}

} // namespace

TFormAviCobro::TFormAviCobro(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("FormAviCobro"));
    setWindowTitle(QStringLiteral("Avisos de cobro"));
    setAttribute(Qt::WA_DeleteOnClose);
    FormAviCobro = this;
    Mas = std::make_unique<db::Table>(&DApp->Base(), QStringLiteral("AviCob"));
    Mas->SetIndexFieldNames(campo("Codigo"));
    dsMas = new db::DataSource(Mas.get(), this);
    construye();
}

TFormAviCobro::~TFormAviCobro()
{
    if (Mas->Active()) {
        if (Mas->Editing())
            Mas->Cancel();
        Mas->Close();
    }
    delete dsMas;
}

void TFormAviCobro::construye()
{
    auto *principal = new QHBoxLayout(this);
    auto *izquierda = new QVBoxLayout;
    principal->addLayout(izquierda, 1);

    auto *barra = new QHBoxLayout;
    ComboBusca = new QComboBox;
    ComboBusca->addItems({texto("Nº Aviso"), QStringLiteral("Fecha"), texto("Título")});
    EditBusca = new QLineEdit;
    auto *lb = new QLabel(QStringLiteral("&Buscar"));
    lb->setBuddy(EditBusca);
    barra->addWidget(lb);
    barra->addWidget(ComboBusca);
    barra->addWidget(EditBusca, 1);
    izquierda->addLayout(barra);
    connect(ComboBusca, &QComboBox::currentIndexChanged, this, [this](int i) {
        static const char *const orden[] = {"Codigo", "Fecha;Codigo", "Titulo;Codigo"};
        ui::guarded(this, [&] {
            if (!PreguntaGuardar())
                return;
            Mas->SetIndexFieldNames(campo(orden[qBound(0, i, 2)]));
            EditBusca->clear();
            cargaLista();
        });
    });
    connect(EditBusca, &QLineEdit::textEdited, this, [this](const QString &t) { busca(t); });
    ComboBusca->installEventFilter(this);
    EditBusca->installEventFilter(this);

    Paginas = new QTabWidget;
    izquierda->addWidget(Paginas, 1);

    auto *ficha = new QWidget;
    auto *vf = new QVBoxLayout(ficha);
    auto *g = new QGridLayout;
    vf->addLayout(g);
    EditCodigo = new ui::DBEdit(dsMas, campo("Codigo"));
    EditCodigo->setMaximumWidth(90);
    ui::addFieldRow(g, 0, texto("Nº Avis."), EditCodigo, 0);
    EditFecha = new ui::DBDateEdit(dsMas, campo("Fecha"));
    ui::addFieldRow(g, 0, QStringLiteral("Fecha"), EditFecha, 2);
    ComboSit = new ui::DBComboBox(dsMas, campo("Sit"));
    ComboSit->setItems({QStringLiteral("P"), QStringLiteral("E")});
    ComboSit->setToolTip(QStringLiteral("(P) Pendiente o (E) Enviado"));
    ui::addFieldRow(g, 0, QStringLiteral("Sit."), ComboSit, 4);
    EditTitulo = new ui::DBEdit(dsMas, campo("Titulo"));
    ui::addFieldRow(g, 1, texto("Título"), EditTitulo, 0, 5);
    MemoNota = new ui::DBMemo(dsMas, campo("Nota"));
    MemoNota->setMaximumHeight(60);
    ui::addFieldRow(g, 2, QStringLiteral("Observaciones"), MemoNota, 0, 5);
    g->setColumnStretch(5, 1);
    LabelNumero = new QLabel;
    LabelNumero->setObjectName(QStringLiteral("LabelNumero"));
    auto *lr = new QLabel(QStringLiteral("&Lista Recibos"));
    auto *hr = new QHBoxLayout;
    hr->addWidget(lr);
    hr->addStretch();
    hr->addWidget(LabelNumero);
    vf->addLayout(hr);
    GridRecibos = new QTableWidget(0, 12);
    lr->setBuddy(GridRecibos);
    GridRecibos->setHorizontalHeaderLabels(
        {texto("Nº Rec."), texto("Póliza Nº"), QStringLiteral("Apellidos"),
         QStringLiteral("Nombre"), QStringLiteral("Nif"), QStringLiteral("Matr./Ref."),
         QStringLiteral("Riesgo"), QStringLiteral("Via"), texto("Direccion"),
         QStringLiteral("Postal"), QStringLiteral("Poblacion"), QStringLiteral("Provincia")});
    for (QTableWidget *t : {GridRecibos}) {
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setSelectionMode(QAbstractItemView::SingleSelection);
        t->verticalHeader()->hide();
    }
    GridRecibos->setContextMenuPolicy(Qt::CustomContextMenu);
    vf->addWidget(GridRecibos, 1);
    Paginas->addTab(ficha, QStringLiteral("&Ficha"));

    MenuRecibos = new QMenu(this);
    auto item = [this](const QString &t, auto f) {
        QAction *a = MenuRecibos->addAction(t);
        connect(a, &QAction::triggered, this, [this, f] { ui::guarded(this, [&] { f(); }); });
        return a;
    };
    item(texto("&Selección"), [this] { Selecciona(); });
    item(QStringLiteral("&Incluir"), [this] { Incluir(); });
    item(QStringLiteral("&Excluir"), [this] { Excluir(); });
    item(QStringLiteral("Excluir &Todos"), [this] { ExcluirTodos(); });
    MenuRecibos->addSeparator();
    auto reciboDe = [](int fila) {
        return LeeEntero(QStringLiteral("AviCobDe"), campo("Codigo"), fila, campo("Recibo"));
    };
    QAction *recibo = item(QStringLiteral("&Recibo"), [this, reciboDe] {
        const int fila = FilaActual();
        if (fila == 0)
            ui::error(QStringLiteral("No se han encontrado Recibos."), this);
        else
            DespachoTablas::Abre(MarcoLookup::Linea, QStringLiteral("Recibo"), reciboDe(fila));
    });
    recibo->setVisible(TienePermiso(35, 0) &&
                       DespachoTablas::TieneAbrir(MarcoLookup::Linea, QStringLiteral("Recibo")));
    item(texto("&Póliza"), [this, reciboDe] {
        const int fila = FilaActual();
        if (fila == 0) {
            ui::error(texto("No se han encontrado Pólizas."), this);
            return;
        }
        if (!TienePermiso(22, 0)) {
            ui::error(texto("No autorizado a realizar esta operación"), this);
            return;
        }
        AbrePolizaModal(
            LeeEntero(QStringLiteral("Recibo"), campo("Codigo"), reciboDe(fila), campo("Poliza")));
    });
    connect(GridRecibos, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        MenuRecibos->popup(GridRecibos->viewport()->mapToGlobal(p));
    });

    auto *lista = new QWidget;
    auto *vl = new QVBoxLayout(lista);
    GridLista = new TListaCabeceras(texto("Nº Avis."));
    vl->addWidget(GridLista, 1);
    Paginas->addTab(lista, QStringLiteral("&Lista"));
    connect(GridLista, &TListaCabeceras::elegida, this, [this](int codigo) {
        ui::guarded(this, [&] {
            if (PreguntaGuardar() && Posiciona(codigo))
                Paginas->setCurrentIndex(0);
        });
    });

    auto *botones = new QVBoxLayout;
    principal->addLayout(botones);
    auto boton = [&](const QString &t, const QString &pista, auto f) {
        auto *b = new QPushButton(t);
        b->setToolTip(pista);
        botones->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, f] { ui::guarded(this, [&] { f(); }); });
        return b;
    };
    BCerrar = boton(QStringLiteral("&Cerrar"), QStringLiteral("Cerrar"), [this] { close(); });
    BAyuda = boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"),
                   [this] { AbreAyuda(this, QStringLiteral("51000")); });
    BNuevo = boton(QStringLiteral("&Nuev."), QStringLiteral("Nuevo aviso"), [this] {
        if (PreguntaGuardar() && Autorizado(kArea, 1))
            Nuevo();
    });
    BArchivar = boton(QStringLiteral("&Arch."), QStringLiteral("Archivar aviso"), [this] {
        if (Guardar())
            ui::info(QStringLiteral("Aviso de cobro archivado."), this);
    });
    BEliminar = boton(QStringLiteral("&Elimin."), QStringLiteral("Eliminar aviso"), [this] {
        if (Autorizado(kArea, 3))
            Eliminar();
    });
    BImprimir = boton(QStringLiteral("&Impr."), QStringLiteral("Imprimir"), [this] {
        if (Autorizado(kArea, 4) && PreguntaGuardar() && Codigo() != 0)
            ImprimeAvisoCobro(Codigo());
    });
    // One merged document per row of the notice ("Enviar a todos" takes the notice's rows).
    BEnviar = boton(QStringLiteral("En&v."), QStringLiteral("Enviar documento/s"), [this] {
        if (Autorizado(kArea, 5) && PreguntaGuardar() && Codigo() != 0)
            EnviarDocumentoCombinado(14, FilaActual(), QStringLiteral("Aviso=%1").arg(Codigo()),
                                     this);
    });
    botones->addSpacing(12);
    auto nav = [&](const QString &t, const QString &pista, int como, Qt::Key tecla) {
        QPushButton *b = boton(t, pista, [this, como] {
            if (PreguntaGuardar())
                Mueve(como);
        });
        b->setShortcut(QKeySequence(Qt::ALT | tecla));
    };
    nav(QStringLiteral("|<"), QStringLiteral("Primero"), 0, Qt::Key_Home);
    nav(QStringLiteral("<"), QStringLiteral("Anterior"), 1, Qt::Key_PageUp);
    nav(QStringLiteral(">"), QStringLiteral("Siguiente"), 2, Qt::Key_PageDown);
    nav(QStringLiteral(">|"), QStringLiteral("Último"), 3, Qt::Key_End);
    botones->addStretch();

    Mas->OnNewRecord = [](db::Dataset &ds) {
        ds.FieldByName(campo("Codigo")).SetAsInteger(0);
        ds.FieldByName(campo("Fecha")).SetAsDate(QDate::currentDate());
        ds.FieldByName(campo("Sit")).SetAsString(QStringLiteral("P"));
    };
    // The just-created grace ends when the user leaves the notice.
    Mas->AfterScroll = [this](db::Dataset &) {
        m_recienCreado = false;
        despuesDeMover();
    };
    Mas->AfterCancel = [this](db::Dataset &) {
        m_recienCreado = false;
        despuesDeMover();
    };
    FechaConIntro(EditFecha->lineEdit());
    resize(900, 620);
}

int TFormAviCobro::Codigo() const
{
    if (!Mas->Active() || Mas->IsEmpty() || Mas->State() == db::DatasetState::Insert)
        return 0;
    return Mas->FieldByName(campo("Codigo")).AsInteger();
}

void TFormAviCobro::Abre()
{
    Mas->Open();
    if (Mas->IsEmpty()) {
        if (Autorizado(kArea, 1))
            Nuevo();
    } else {
        Mas->First();
    }
    despuesDeMover();
    cargaLista();
}

bool TFormAviCobro::Posiciona(int aviso)
{
    if (!Mas->Active())
        Mas->Open();
    if (!Mas->Locate(campo("Codigo"), aviso))
        return false;
    despuesDeMover();
    return true;
}

int TFormAviCobro::FilaActual() const
{
    const int row = GridRecibos->currentRow();
    if (GridRecibos->rowCount() == 0)
        return 0;
    return GridRecibos->item(row < 0 ? 0 : row, 0)->data(Qt::UserRole).toInt();
}

bool TFormAviCobro::PreguntaGuardar()
{
    if (!Mas->Active() || !Mas->Editing())
        return true;
    emit dsMas->updateRecord();
    return ::PreguntaGuardar(*Mas);
}

void TFormAviCobro::Nuevo()
{
    if (!Mas->Active())
        Mas->Open();
    Mas->Insert();
    Paginas->setCurrentIndex(0);
    EditTitulo->setFocus();
    despuesDeMover();
}

bool TFormAviCobro::puedeCambiar()
{
    return m_recienCreado || Autorizado(kArea, 2);
}

bool TFormAviCobro::Guardar()
{
    if (!Mas->Active() || !Mas->Editing())
        return true;
    emit dsMas->updateRecord();
    const bool nuevo = Mas->State() == db::DatasetState::Insert;
    if (!nuevo && !puedeCambiar())
        return false;
    const bool ok = ui::guarded(this, [&] {
        if (nuevo)
            GuardaConCodigo(*Mas, QStringLiteral("AviCob"), campo("Codigo"), [&] { Mas->Post(); });
        else
            Mas->Post();
    });
    if (ok && nuevo)
        m_recienCreado = true;
    if (ok)
        cargaLista();
    despuesDeMover();
    return ok && !Mas->Editing();
}

bool TFormAviCobro::Eliminar()
{
    if (!Mas->Active() || Mas->IsEmpty())
        return false;
    if (Mas->State() == db::DatasetState::Insert) {
        Mas->Cancel();
        return false;
    }
    if (!ui::confirm(texto("¿Eliminar Aviso?"), this))
        return false;
    if (Mas->Editing())
        Mas->Cancel();
    EliminaAviso(DApp->Base(), Codigo());
    Mas->Refresh();
    despuesDeMover();
    cargaLista();
    ui::info(QStringLiteral("Aviso eliminado."), this);
    return true;
}

void TFormAviCobro::Selecciona()
{
    if (!puedeCambiar() || !PreguntaGuardar() || Mas->Editing())
        return;
    const int aviso = Codigo();
    if (aviso == 0)
        return;
    const CondicionSeleccion c = SeleccionaRecibosAviso(this);
    if (c.vacia())
        return;
    const int n = AnadeRecibosAviso(DApp->Base(), aviso, c);
    cargaRecibos();
    if (n == 0)
        ui::error(QStringLiteral("No se han encontrado Recibos."), this);
    else
        ui::info(QStringLiteral("Avisos seleccionados."), this);
}

void TFormAviCobro::Incluir(int recibo)
{
    if (!puedeCambiar() || !PreguntaGuardar() || Mas->Editing())
        return;
    const int aviso = Codigo();
    if (aviso == 0)
        return;
    if (recibo == 0)
        recibo = SeleccionaRecibo(0);
    if (recibo == 0)
        return;
    IncluyeReciboAviso(DApp->Base(), aviso, recibo);
    cargaRecibos();
}

void TFormAviCobro::Excluir()
{
    if (!puedeCambiar())
        return;
    const int fila = FilaActual();
    if (fila == 0 || !ui::confirm(texto("¿Eliminar?"), this))
        return;
    DApp->Base().exec(QStringLiteral("DELETE FROM AviCobDe WHERE Codigo = :c"),
                      {{QStringLiteral(":c"), fila}});
    cargaRecibos();
}

void TFormAviCobro::ExcluirTodos()
{
    if (!puedeCambiar())
        return;
    if (Codigo() == 0 || !ui::confirm(texto("¿Eliminar todos?"), this))
        return;
    DApp->Base().exec(QStringLiteral("DELETE FROM AviCobDe WHERE Aviso = :a"),
                      {{QStringLiteral(":a"), Codigo()}});
    cargaRecibos();
}

void TFormAviCobro::Mueve(int como)
{
    if (!Mas->Active())
        return;
    switch (como) {
    case 0:
        Mas->First();
        break;
    case 1:
        Mas->Prior();
        break;
    case 2:
        Mas->Next();
        break;
    default:
        Mas->Last();
    }
}

void TFormAviCobro::despuesDeMover()
{
    cargaRecibos();
}

void TFormAviCobro::cargaRecibos()
{
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT d.Codigo, d.Recibo, p.Poliza, d.Apellidos, d.Nombre, d.Nif, "
                       "p.MatRef, p.Riesgo1, d.Via, d.Direccion, d.Postal, d.Poblacion, "
                       "d.Provincia FROM AviCobDe d "
                       "LEFT OUTER JOIN Recibo r ON r.Codigo = d.Recibo "
                       "LEFT OUTER JOIN Poliza p ON p.Codigo = r.Poliza "
                       "WHERE d.Aviso = :a ORDER BY d.Codigo"),
        {{QStringLiteral(":a"), Codigo()}});
    GridRecibos->setRowCount(rs.rows.size());
    for (int i = 0; i < rs.rows.size(); ++i) {
        const auto &f = rs.rows[i];
        auto *c0 = CeldaTexto(f.value(1).toString(), true);
        c0->setData(Qt::UserRole, f.value(0).toInt());
        GridRecibos->setItem(i, 0, c0);
        for (int k = 2; k < 13; ++k)
            GridRecibos->setItem(i, k - 1, CeldaTexto(f.value(k).toString()));
    }
    GridRecibos->resizeColumnsToContents();
    if (GridRecibos->rowCount() > 0 && GridRecibos->currentRow() < 0)
        GridRecibos->selectRow(0);
    LabelNumero->setText(TextoNumeroRecibos(GridRecibos->rowCount()));
}

void TFormAviCobro::cargaLista()
{
    static const char *const orden[] = {"Codigo", "Fecha, Codigo", "Titulo, Codigo"};
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT Codigo, Fecha, Titulo, Sit FROM AviCob ORDER BY ") +
        QString::fromLatin1(orden[qBound(0, ComboBusca->currentIndex(), 2)]));
    GridLista->Llena(rs);
}

void TFormAviCobro::busca(const QString &t)
{
    if (!Mas->Active() || t.isEmpty() || Mas->Editing())
        return;
    ui::guarded(this, [&] {
        switch (ComboBusca->currentIndex()) {
        case 0: {
            bool ok = false;
            const int n = t.toInt(&ok);
            if (ok)
                Mas->FindNearest({n});
            break;
        }
        case 1: {
            const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
            if (d.isValid())
                Mas->FindNearest({d});
            break;
        }
        default:
            Mas->FindNearest({t});
        }
    });
}

bool TFormAviCobro::eventFilter(QObject *o, QEvent *e)
{
    if (e->type() == QEvent::FocusIn && (o == ComboBusca || o == EditBusca) && Mas->Active() &&
        Mas->Editing()) {
        bool seguir = false;
        ui::guarded(this, [&] { seguir = PreguntaGuardar(); });
        if (!seguir)
            QMetaObject::invokeMethod(BArchivar, qOverload<>(&QWidget::setFocus),
                                      Qt::QueuedConnection);
    }
    return QWidget::eventFilter(o, e);
}

void TFormAviCobro::closeEvent(QCloseEvent *e)
{
    bool seguir = false;
    ui::guarded(this, [&] { seguir = PreguntaGuardar(); });
    if (!seguir) {
        e->ignore();
        return;
    }
    e->accept();
    emit cerrado();
}

namespace {
RegistroAccion regAccion("ActionAviso", [](TFormInicio &) { VentanaAvisosCobro(); });
} // namespace

void VentanaAvisosCobro()
{
    if (!FormInicio)
        return;
    TFormAviCobro *f = FormInicio->AbreUnica(FormAviCobro, [] {
        auto *w = new TFormAviCobro;
        ui::guarded(w, [&] { w->Abre(); });
        return w;
    });
    if (f)
        f->EditTitulo->setFocus();
}
