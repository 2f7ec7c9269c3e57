#include "ui/FormRegistro.h"

#include "core/DApp.h"
#include "core/FormInicio.h"
#include "core/Nif.h"
#include "core/Permisos.h"
#include "core/Registros.h"
#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Table.h"
#include "platform/ui/Action.h"
#include "platform/ui/DBDateEdit.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBImage.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/HourglassGuard.h"
#include "platform/ui/MdiHelpers.h"
#include "ui/FormImprimir.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

db::Database &base()
{
    return DApp->Base();
}

// The modal frame of a record window: closing it goes through the window's close prompt.
class DialogoRegistro : public QDialog
{
public:
    explicit DialogoRegistro(TFormRegistro *form) : m_form(form)
    {
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        form->setParent(this);
        l->addWidget(form);
        setWindowTitle(form->windowTitle());
        QObject::connect(form, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
        QObject::connect(form, &TFormRegistro::cerrado, this, [this] { QDialog::done(Accepted); });
    }
    void done(int r) override
    {
        if (m_form->PreguntaGuardarRegistro())
            QDialog::done(r);
    }

private:
    TFormRegistro *m_form;
};

QString nombreVentana(const QString &raiz, int codigo)
{
    return raiz + QStringLiteral("Id") + QString::number(codigo);
}

} // namespace

// ---- lookup combo -----------------------------------------------------------------------

TComboBusqueda::TComboBusqueda(db::DataSource *source, const QString &campo,
                               const QString &tabla, const QString &clave,
                               const QString &mostrado, QWidget *parent)
    : QComboBox(parent), m_source(source), m_campo(campo), m_tabla(tabla), m_clave(clave),
      m_mostrado(mostrado)
{
    setMinimumContentsLength(12);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    connect(source, &db::DataSource::dataChanged, this, &TComboBusqueda::muestraCampo);
    connect(source, &db::DataSource::stateChanged, this, &TComboBusqueda::muestraCampo);
    connect(source, &db::DataSource::fieldChanged, this, [this](db::Field *f) {
        if (f && f->FieldName().compare(m_campo, Qt::CaseInsensitive) == 0)
            muestraCampo();
    });
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        if (!m_cargando)
            elige(itemData(i).toInt());
    });
}

void TComboBusqueda::setFiltro(const QString &filtro)
{
    m_filtro = filtro;
}

void TComboBusqueda::recarga()
{
    m_cargando = true;
    clear();
    addItem(QString(), 0);
    ui::guarded(this, [&] {
        db::Table t(&base(), m_tabla);
        t.SetLockRecords(false);
        t.SetIndexFieldNames(m_mostrado);
        t.Open();
        if (!m_filtro.isEmpty()) {
            t.SetFilter(m_filtro);
            t.SetFiltered(true);
        }
        for (t.First(); !t.Eof(); t.Next())
            addItem(t.FieldByName(m_mostrado).AsString(), t.FieldByName(m_clave).AsInteger());
    });
    m_cargando = false;
    muestraCampo();
}

void TComboBusqueda::showPopup()
{
    recarga();
    QComboBox::showPopup();
}

bool TComboBusqueda::elige(int codigo)
{
    if (m_soloLectura)
        return false;
    return ui::guarded(this, [&] {
        db::Dataset *ds = m_source->dataset();
        if (!ds || !m_source->Edit())
            throw db::Abort{};
        db::Field &f = ds->FieldByName(m_campo);
        if (f.AsInteger() != codigo || f.IsNull())
            f.SetAsInteger(codigo);
    });
}

void TComboBusqueda::muestraCampo()
{
    db::Dataset *ds = m_source->dataset();
    db::Field *f = ds && ds->Active() ? ds->FindField(m_campo) : nullptr;
    const int codigo = f ? f->AsInteger() : 0;
    int i = findData(codigo);
    if (i < 0 && codigo != 0) {
        // The chosen row may be outside the filtered list (an inactive one): show it too.
        const QString texto = LeeTexto(m_tabla, m_clave, codigo, m_mostrado);
        m_cargando = true;
        addItem(texto, codigo);
        m_cargando = false;
        i = count() - 1;
    }
    m_cargando = true;
    setCurrentIndex(i < 0 ? 0 : i);
    m_cargando = false;
}

// ---- the record window ------------------------------------------------------------------

TFormRegistro::TFormRegistro(const ParametrosRegistro &p, QWidget *parent)
    : QWidget(parent), m_p(p)
{
    setAttribute(Qt::WA_DeleteOnClose);
    MasTabla = std::make_unique<db::Table>(&base(), p.tabla);
    Mas = MasTabla.get();
    dsMas = new db::DataSource(Mas, this);
    alMas = new ui::ActionList(this);

    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(4, 4, 4, 4);
    BarraHerramientas = new QToolBar(this);
    BarraHerramientas->setToolButtonStyle(Qt::ToolButtonTextOnly);
    l->addWidget(BarraHerramientas);
    m_cabecera = new QWidget(this);
    l->addWidget(m_cabecera);
    m_cuerpo = new QVBoxLayout;
    l->addLayout(m_cuerpo, 1);
    PageControlDet = new QTabWidget(this);
    m_cuerpo->addWidget(PageControlDet, 1);
    CreaAcciones();
}

TFormRegistro::~TFormRegistro() = default;

void TFormRegistro::CreaAcciones()
{
    struct Def
    {
        const char *nombre, *texto, *atajo;
        int bit;
        std::function<void()> efecto;
    };
    const int a = m_p.area;
    const QList<Def> defs{
        {"ActionNuevo", "&Nuevo", "", 1, [this] { ui::guarded(this, [&] { Mas->Insert(); }); }},
        {"ActionGuardar", "&Guardar", "", 2, [this] { Guardar(); }},
        {"ActionGuardarCerrar", "G&uardar y cerrar", "", 2,
         [this] {
             if (Guardar())
                 Cerrar();
         }},
        {"ActionCancelar", "C&ancelar", "", 2, [this] { Cancelar(); }},
        {"ActionEliminar", "&Eliminar", "", 3, [this] { Eliminar(); }},
        {"ActionActualizar", "Actuali&zar", "", -1, [this] { Actualizar(); }},
        {"ActionImprimir", "&Imprimir", "", 4, [this] { Imprimir(); }},
        {"ActionEnviar", "En&viar", "", 5, {}},
        {"ActionEnviarCorreo", "C&orreo", "", 5, {}},
        {"ActionEnviarSMS", "S&MS", "", 5, {}},
        {"ActionCerrar", "&Cerrar", "", -1, [this] { Cerrar(); }},
        {"ActionAyuda", "F1 Ayuda", "F1", -1, {}},
    };
    for (const Def &d : defs) {
        ui::Action *act = alMas->add(QString::fromLatin1(d.nombre), QString::fromUtf8(d.texto),
                                     d.bit < 0 ? 0 : a, d.bit < 0 ? 0 : d.bit,
                                     QKeySequence(QString::fromLatin1(d.atajo)));
        for (const auto &pista : m_p.pistas)
            if (pista.first == act->objectName())
                act->setToolTip(pista.second);
        if (d.efecto)
            connect(act, &QAction::triggered, this, d.efecto);
        else
            act->setProperty("sinServicio", true);
        BarraHerramientas->addAction(act);
    }
}

void TFormRegistro::Prepara(bool modal)
{
    m_modal = modal;
    Construye();
    // Captions are never cut: the fields give way instead.
    for (QLabel *l : findChildren<QLabel *>())
        l->setMinimumWidth(l->sizeHint().width() * 11 / 10);
    for (QGridLayout *g : findChildren<QGridLayout *>())
        for (int i = 0; i < g->count(); ++i)
            if (auto *l = qobject_cast<QLabel *>(g->itemAt(i)->widget())) {
                int fila, columna, filas, columnas;
                g->getItemPosition(i, &fila, &columna, &filas, &columnas);
                if (columnas == 1)
                    g->setColumnMinimumWidth(columna, std::max(g->columnMinimumWidth(columna),
                                                               l->sizeHint().width() * 11 / 10 + 8));
            }
    for (ui::DBDateEdit *d : findChildren<ui::DBDateEdit *>())
        d->lineEdit()->setMinimumWidth(
            d->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 8);
    PageControlDet->setCurrentIndex(0);
    AplicaPermisos();
    EnlazaEventos();
}

void TFormRegistro::AplicaPermisos()
{
    const int a = m_p.area;
    // Every action of the window, the detail tabs' included, carries its own right.
    ui::applyPermissions(this, [](int area, int bit) { return TienePermiso(area, bit); });
    const bool modifica = TienePermiso(a, 2);
    dsMas->SetAutoEdit(modifica);
    for (db::DataSource *s : findChildren<db::DataSource *>())
        for (const Detalle &d : m_detalles)
            if (s->dataset() == d.tabla)
                s->SetAutoEdit(modifica);
    if (Imagen)
        Imagen->setEnabled(TienePermiso(a, 1) || TienePermiso(a, 2));
    // Sending and help come with their services; until then they stay out of sight.
    for (const char *n : {"ActionEnviar", "ActionEnviarCorreo", "ActionEnviarSMS", "ActionAyuda"})
        if (ui::Action *act = alMas->action(QString::fromLatin1(n)))
            if (act->property("sinServicio").toBool())
                act->setVisible(false);
}

void TFormRegistro::EnlazaEventos()
{
    Mas->OnNewRecord = [this](db::Dataset &ds) {
        ds.FieldByName(QStringLiteral("Codigo")).SetAsInteger(0);
        NuevoRegistro(ds);
    };
    Mas->BeforeInsert = [this](db::Dataset &) {
        if (isVisible())
            if (QWidget *w = PrimerControl())
                w->setFocus();
    };
    Mas->AfterInsert = [this](db::Dataset &) {
        m_codigo = 0;
        for (const Detalle &d : m_detalles)
            if (!d.tabla->Active())
                d.tabla->Open();
        CierraListas();
    };
    Mas->BeforeEdit = [this](db::Dataset &) {
        for (const Detalle &d : m_detalles)
            if (!d.tabla->Active())
                d.tabla->Open();
    };
    Mas->BeforePost = [this](db::Dataset &ds) {
        if (!m_validado)
            ValidaAntesDeGuardar();
        // A save that did not come through Guardar still gets its number.
        db::Field &c = ds.FieldByName(QStringLiteral("Codigo"));
        if (ds.State() == db::DatasetState::Insert && c.AsInteger() < 1)
            c.SetAsInteger(SiguienteCodigo(m_p.tabla, QStringLiteral("Codigo")));
    };
    Mas->AfterPost = [this](db::Dataset &) {
        DespuesDeGuardar();
        // Last, so that nothing after it can fail once the rows count as written; should
        // the transaction still roll back, the rows become pending again.
        std::vector<db::Dataset *> pendientes;
        for (const Detalle &d : m_detalles)
            if (d.tabla->Active() && d.tabla->UpdatesPending())
                pendientes.push_back(d.tabla);
        if (!pendientes.empty())
            db::Dataset::ApplyUpdates(pendientes);
    };
    Mas->AfterCancel = [this](db::Dataset &) {
        for (const Detalle &d : m_detalles)
            if (d.tabla->Active())
                d.tabla->CancelUpdates();
        if (m_codigo == 0) {
            // A new record that is given up: the window has nothing left to show.
            QMetaObject::invokeMethod(this, [this] {
                m_cerrando = true;
                Cerrar();
            }, Qt::QueuedConnection);
            return;
        }
        ActualizaPestanas();
        ActualizaDetalles();
        ActualizaTitulo();
        CargaFiltros();
        FiltrosGeografia();
    };
    Mas->BeforeDelete = [this](db::Dataset &) {
        const QString lineas = TextoRelaciones();
        if (!lineas.isEmpty()) {
            ui::error(m_p.cabeceraBorrado + QLatin1Char('\r') + lineas + QStringLiteral("\r\r") +
                          QStringLiteral("Para eliminar el registro seleccionado, ") +
                          QStringLiteral("tendrá que eliminar primero los registros relacionados."),
                      this);
            throw db::Abort{};
        }
        if (!ui::confirm(m_p.preguntaBorrar, this))
            throw db::Abort{};
        for (const Detalle &d : m_detalles) {
            if (!d.tabla->Active())
                d.tabla->Open();
            d.tabla->DisableControls();
            while (!d.tabla->IsEmpty())
                d.tabla->Delete();
            d.tabla->EnableControls();
        }
    };
    Mas->AfterDelete = [this](db::Dataset &) {
        std::vector<db::Dataset *> pendientes;
        for (const Detalle &d : m_detalles)
            if (d.tabla->Active() && d.tabla->UpdatesPending())
                pendientes.push_back(d.tabla);
        if (!pendientes.empty())
            db::Dataset::ApplyUpdates(pendientes);
    };
    connect(dsMas, &db::DataSource::stateChanged, this, &TFormRegistro::CambioEstado);
    connect(dsMas, &db::DataSource::fieldChanged, this, &TFormRegistro::CampoCambiado);
    if (EditNif)
        connect(EditNif, &ui::DBEdit::editingFinished, this, [this] {
            ui::guarded(this, [&] { CompruebaNif(); });
        });
}

void TFormRegistro::AgregaDetalle(db::Table *detalle, ui::Action *modificar,
                                  ui::Action *eliminar)
{
    detalle->SetCachedUpdates(true);
    m_detalles.append({detalle, modificar, eliminar});
}

void TFormRegistro::AgregaGeografia(const CamposGeograficos &campos, TComboBusqueda *pais,
                                    TComboBusqueda *provincia, TComboBusqueda *poblacion)
{
    m_geografias.append({campos, pais, provincia, poblacion});
}

void TFormRegistro::FiltrosGeografia()
{
    if (!Mas->Active())
        return;
    for (const Geografia &g : m_geografias) {
        g.provincia->setFiltro(QStringLiteral("IDPais = ") +
                               QString::number(Mas->FieldByName(g.campos.pais).AsInteger()));
        g.poblacion->setFiltro(
            QStringLiteral("Provincia = ") +
            QString::number(Mas->FieldByName(g.campos.provincia).AsInteger()));
    }
}

void TFormRegistro::CampoCambiado(db::Field *f)
{
    if (!f || !Mas->Editing())
        return;
    const QString n = f->FieldName();
    auto es = [&](const QString &campo) { return n.compare(campo, Qt::CaseInsensitive) == 0; };
    for (const Geografia &g : m_geografias) {
        if (es(g.campos.postal)) {
            ui::guarded(this, [&] { BuscaPostal(*Mas, g.campos); });
        } else if (es(g.campos.pais)) {
            db::Field &prv = Mas->FieldByName(g.campos.provincia);
            if (prv.AsInteger() != 0)
                prv.SetAsInteger(0);
            g.provincia->setFiltro(QStringLiteral("IDPais = ") + QString::number(f->AsInteger()));
        } else if (es(g.campos.provincia)) {
            db::Field &pob = Mas->FieldByName(g.campos.poblacion);
            if (pob.AsInteger() != 0)
                pob.SetAsInteger(0);
            g.poblacion->setFiltro(QStringLiteral("Provincia = ") +
                                   QString::number(f->AsInteger()));
        }
    }
}

void TFormRegistro::AbreNuevo()
{
    m_codigo = 0;
    Mas->Open();
    for (const Detalle &d : m_detalles)
        if (!d.tabla->Active())
            d.tabla->Open();
    Mas->Insert();
    CargaFiltros();
    FiltrosGeografia();
    CambioEstado();
    if (QWidget *w = PrimerControl())
        w->setFocus();
}

bool TFormRegistro::AbreCodigo(int codigo)
{
    m_codigo = codigo;
    Mas->Open();
    for (const Detalle &d : m_detalles)
        if (!d.tabla->Active())
            d.tabla->Open();
    if (codigo != 0) {
        if (!Mas->Locate(QStringLiteral("Codigo"), codigo))
            return false;
    } else {
        Mas->First();
        m_codigo = Mas->IsEmpty() ? 0 : Mas->FieldByName(QStringLiteral("Codigo")).AsInteger();
    }
    if (!m_modal && m_codigo != 0)
        setObjectName(nombreVentana(m_p.raiz, m_codigo));
    ActualizaTitulo();
    ActualizaPestanas();
    ActualizaDetalles();
    CargaFiltros();
    FiltrosGeografia();
    CambioEstado();
    if (QWidget *w = PrimerControl())
        w->setFocus();
    return true;
}

void TFormRegistro::CambioEstado()
{
    ActualizaTitulo();
    const bool insertando = Mas->State() == db::DatasetState::Insert;
    const bool editando = Mas->Editing();
    if (EditCodigo)
        EditCodigo->setFieldReadOnly(!insertando);
    auto habilita = [&](const char *nombre, bool on) {
        if (ui::Action *a = alMas->action(QString::fromLatin1(nombre)))
            a->setStateEnabled(on);
    };
    for (const char *n : {"ActionGuardar", "ActionGuardarCerrar", "ActionCancelar"})
        habilita(n, editando);
    habilita("ActionNuevo", !editando);
    habilita("ActionActualizar", !editando);
    for (const char *n :
         {"ActionEliminar", "ActionImprimir", "ActionEnviar", "ActionEnviarSMS", "ActionEnviarCorreo"})
        habilita(n, !insertando && !Mas->IsEmpty());
    for (QWidget *p : PestanasDetalle()) {
        const int i = PageControlDet->indexOf(p);
        if (i >= 0)
            PageControlDet->setTabVisible(i, !insertando);
    }
}

void TFormRegistro::ActualizaTitulo()
{
    QString t;
    if (!Mas->Active() || Mas->State() == db::DatasetState::Insert) {
        t = m_p.titulo + QStringLiteral(" (Nueva)");
    } else {
        t = m_p.titulo + QStringLiteral(" Nº") +
            QString::number(Mas->FieldByName(QStringLiteral("Codigo")).AsInteger()) +
            QStringLiteral(" - ") + Mas->FieldByName(m_p.campoNombre).AsString();
        if (Mas->State() == db::DatasetState::Edit)
            t += QStringLiteral(" - ") + QStringLiteral(" (Modificada)");
    }
    setWindowTitle(t);
}

void TFormRegistro::ActualizaPestanas()
{
    const QList<PestanaContada> pestanas = PestanasContadas();
    const int codigo = Mas->Active() ? Mas->FieldByName(QStringLiteral("Codigo")).AsInteger() : 0;
    for (const PestanaContada &p : pestanas) {
        const int i = PageControlDet->indexOf(p.pagina);
        if (i < 0)
            continue;
        QString t = p.titulo;
        if (codigo != 0 && !p.tabla.isEmpty())
            t += QStringLiteral(" (") +
                 QString::number(DApp->CuentaRegistros(p.tabla, p.campo, codigo, p.extra)) +
                 QLatin1Char(')');
        PageControlDet->setTabText(i, t);
    }
}

void TFormRegistro::ActualizaDetalles()
{
    for (const Detalle &d : m_detalles) {
        const bool filas = d.tabla->Active() && !d.tabla->IsEmpty();
        if (d.modificar)
            d.modificar->setStateEnabled(filas);
        if (d.eliminar)
            d.eliminar->setStateEnabled(filas);
    }
}

bool TFormRegistro::CompruebaNif()
{
    if (!EditNif || m_p.campoNif.isEmpty())
        return false;
    if (EditNif->pending()) {
        const QString texto = EditNif->text();
        if (!EditNif->commit())
            return true;
        if (Mas->Editing())
            Mas->FieldByName(m_p.campoNif).SetAsString(LetraNif(texto));
    }
    if (!Mas->Editing())
        return false;
    const QString nif = Mas->FieldByName(m_p.campoNif).AsString();
    if (nif.isEmpty())
        return false;
    const int otro = BuscaNifDuplicado(
        m_p.tabla, Mas->FieldByName(QStringLiteral("Codigo")).AsInteger(), nif);
    if (otro == 0)
        return false;
    EditNif->setFocus();
    if (ui::message(ui::Icon::Question,
                    QStringLiteral("Ya existe %1 con NIF %2. ¿Abrir %1?").arg(m_p.nombreNif, nif),
                    ui::Yes | ui::No, this) == ui::Yes &&
        AbreModal)
        AbreModal(otro);
    return true;
}

void TFormRegistro::Requerido(bool ok, const QString &mensaje, QWidget *control)
{
    if (ok)
        return;
    ui::error(mensaje, this);
    if (control)
        control->setFocus();
    throw db::Abort{};
}

void TFormRegistro::ValidaAntesDeGuardar()
{
    if (CompruebaNif())
        throw db::Abort{};
    for (const CampoRequerido &r : Requeridos())
        Requerido(!Mas->FieldByName(r.campo).IsNull() &&
                      !Mas->FieldByName(r.campo).AsString().trimmed().isEmpty(),
                  r.mensaje, r.control);
    ui::HourglassGuard reloj;
    ReglasEntidad();
}

bool TFormRegistro::Guardar()
{
    if (!Mas->Editing())
        return true;
    const bool insertando = Mas->State() == db::DatasetState::Insert;
    db::Field &codigo = Mas->FieldByName(QStringLiteral("Codigo"));
    const bool generado = insertando && codigo.AsInteger() < 1;
    const bool ok = ui::guarded(this, [&] {
        // Typed text first, then the checks, before any transaction: the duplicate-NIF
        // question may open another record window.
        emit dsMas->updateRecord();
        ValidaAntesDeGuardar();
        m_validado = true;
        struct Reset
        {
            bool &b;
            ~Reset() { b = false; }
        } reset{m_validado};
        try {
            if (insertando)
                GuardaConCodigo(*Mas, m_p.tabla, QStringLiteral("Codigo"), [&] { Mas->Post(); });
            else
                Mas->Post();
        } catch (...) {
            // A number taken for a save that failed is not the user's: the next try takes
            // a fresh one.
            if (generado && Mas->State() == db::DatasetState::Insert)
                codigo.SetAsInteger(0);
            throw;
        }
    });
    if (!ok)
        return false;
    if (m_codigo == 0) {
        m_codigo = codigo.AsInteger();
        if (!m_modal)
            setObjectName(nombreVentana(m_p.raiz, m_codigo));
        ActualizaPestanas();
    }
    ActualizaDetalles();
    CambioEstado();
    return true;
}

void TFormRegistro::Cancelar()
{
    ui::guarded(this, [&] { Mas->Cancel(); });
}

QString TFormRegistro::TextoRelaciones()
{
    ui::HourglassGuard reloj;
    const int codigo = Mas->FieldByName(QStringLiteral("Codigo")).AsInteger();
    QString lineas;
    for (const RelacionBorrado &r : Relaciones()) {
        const bool hay = r.campo2.isEmpty()
                             ? ExisteRegistro(r.tabla, r.campo, codigo)
                             : ExisteRegistroY(r.tabla, r.campo, codigo, r.campo2, r.valor2);
        if (hay)
            lineas += QStringLiteral("\r\t") + r.etiqueta;
    }
    return lineas;
}

bool TFormRegistro::Eliminar()
{
    bool borrado = false;
    ui::guarded(this, [&] {
        db::Transaction t(base());
        Mas->Delete();
        t.commit();
        borrado = true;
    });
    if (!borrado)
        return false;
    ui::info(m_p.avisoBorrado, this);
    m_cerrando = true;
    Cerrar();
    return true;
}

void TFormRegistro::Actualizar()
{
    ui::guarded(this, [&] {
        ui::HourglassGuard reloj;
        Mas->Refresh();
        for (const Detalle &d : m_detalles) {
            if (!d.tabla->Active())
                d.tabla->Open();
            else
                d.tabla->Refresh();
        }
        RefrescaListas();
        ActualizaPestanas();
        ActualizaDetalles();
        ActualizaTitulo();
        CargaFiltros();
        FiltrosGeografia();
    });
}

void TFormRegistro::Imprimir()
{
    if (!PreguntaGuardarRegistro())
        return;
    const QDateTime ahora = QDateTime::currentDateTime();
    TFormImprimir::CreateFiltro(
        this, ahora, ahora,
        QStringLiteral("Codigo=") +
            QString::number(Mas->FieldByName(QStringLiteral("Codigo")).AsInteger()),
        QString(), Informes(), nullptr);
}

bool TFormRegistro::PreguntaGuardarRegistro()
{
    if (!Mas->Active() || !Mas->Editing())
        return true;
    const int r =
        ui::message(ui::Icon::Question,
                    TextoPreguntaGuardar(Mas->State() == db::DatasetState::Insert),
                    ui::Yes | ui::No | ui::Cancel, this);
    if (r == ui::Yes)
        return Guardar();
    if (r == ui::No) {
        const bool nuevo = m_codigo == 0;
        m_cerrando = m_cerrando || nuevo;
        Cancelar();
        return true;
    }
    return false;
}

void TFormRegistro::Cerrar()
{
    if (QMdiSubWindow *sub = ui::mdiSubWindowOf(this))
        sub->close();
    else if (m_modal) {
        if (m_cerrando || PreguntaGuardarRegistro())
            emit cerrado();
    } else
        close();
}

void TFormRegistro::closeEvent(QCloseEvent *e)
{
    if (!m_cerrando && !PreguntaGuardarRegistro()) {
        e->ignore();
        return;
    }
    m_cerrando = true;
    CierraListas();
    e->accept();
}

bool TFormRegistro::CargaImagen(const QString &archivo)
{
    if (!Imagen)
        return false;
    if (!Mas->Editing() && !ui::guarded(this, [&] { Mas->Edit(); }))
        return false;
    return Imagen->loadFromFile(archivo);
}

bool TFormRegistro::BorraImagen()
{
    if (!Imagen)
        return false;
    return ui::guarded(this, [&] {
        if (!Mas->Editing())
            Mas->Edit();
        for (db::Field *f : {Imagen->field()})
            if (f)
                f->SetValue(QVariant());
    });
}

// ---- openers ----------------------------------------------------------------------------

QMdiArea *AreaMdi()
{
    if (FormInicio && FormInicio->MDIArea)
        return FormInicio->MDIArea;
    // Without the program's main window (tests), a main window with an MDI area at its centre.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *mw = qobject_cast<QMainWindow *>(w))
            if (auto *area = qobject_cast<QMdiArea *>(mw->centralWidget()))
                return area;
    return nullptr;
}

bool ActivaVentanaAbierta(const QString &entidad, int codigo)
{
    QMdiArea *area = AreaMdi();
    return area && ui::activateMdiChild(area, QStringLiteral("Form") + entidad +
                                                  QStringLiteral("Id") +
                                                  QString::number(codigo));
}

namespace {

void muestraMdi(TFormRegistro *f)
{
    if (QMdiArea *area = AreaMdi()) {
        QMdiSubWindow *sub = area->addSubWindow(f);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowTitle(f->windowTitle());
        QObject::connect(f, &QWidget::windowTitleChanged, sub, &QWidget::setWindowTitle);
        QObject::connect(f, &QObject::objectNameChanged, sub,
                         [sub](const QString &n) { sub->setObjectName(n); });
        sub->setObjectName(f->objectName());
        sub->show();
    } else {
        f->show();
    }
}

} // namespace

void NuevoRegistro(int area, const CreaRegistro &crea)
{
    if (!Autorizado(area, 1))
        return;
    TFormRegistro *f = crea();
    ui::guarded(nullptr, [&] {
        f->Prepara(false);
        f->AbreNuevo();
        muestraMdi(f);
    });
}

void AbreRegistro(int area, const QString &entidad, int codigo, const CreaRegistro &crea)
{
    if (!Autorizado(area, 0))
        return;
    if (codigo != 0 && ActivaVentanaAbierta(entidad, codigo))
        return;
    TFormRegistro *f = crea();
    bool hallado = false;
    const bool ok = ui::guarded(nullptr, [&] {
        f->Prepara(false);
        hallado = f->AbreCodigo(codigo);
    });
    if (!ok || !hallado) {
        if (ok)
            ui::error(f->Parametros().noExiste);
        delete f;
        return;
    }
    // Code 0 showed the first row: a window of that code may be open already.
    if (codigo == 0 && f->CodigoRegistro() != 0 &&
        ActivaVentanaAbierta(entidad, f->CodigoRegistro())) {
        delete f;
        return;
    }
    muestraMdi(f);
}

int NuevoRegistroModal(int area, const CreaRegistro &crea,
                       const std::function<void(TFormRegistro &)> &presets)
{
    if (!Autorizado(area, 1))
        return 0;
    TFormRegistro *f = crea();
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    DialogoRegistro d(f);
    if (!ui::guarded(nullptr, [&] {
            f->Prepara(true);
            f->AbreNuevo();
            if (presets)
                presets(*f);
        }))
        return 0;
    d.exec();
    return f->CodigoRegistro();
}

int AbreRegistroModal(int area, int codigo, const CreaRegistro &crea)
{
    if (!Autorizado(area, 0))
        return codigo;
    TFormRegistro *f = crea();
    f->setAttribute(Qt::WA_DeleteOnClose, false);
    DialogoRegistro d(f);
    bool hallado = false;
    if (!ui::guarded(nullptr, [&] {
            f->Prepara(true);
            hallado = f->AbreCodigo(codigo);
        }))
        return codigo;
    if (!hallado) {
        ui::error(f->Parametros().noExisteModal);
        return codigo;
    }
    d.exec();
    return f->CodigoRegistro();
}

// ---- shared lists and the postal lookup -------------------------------------------------

QStringList ListaTiposVia()
{
    static const char *const kVias[] = {
        "AL ALAMEDA", "AD ALDEA", "AP APARTAMENTO", "AR AREA", "AY ARROYO", "AV AVENIDA",
        "BJ BAJADA", "BR BARRANCO", "BO BARRIO", "BL BLOQUE", "CL CALLE", "CJ CALLEJA",
        "CM CAMINO", "CR CARRETERA", "CS CASERIO", "CG COLEGIO", "CO COLONIA", "CN CONJUNTO",
        "CT CUESTA", "CH CHALET", "ED EDIFICIO", "EN ENTRADA", "ES ESCALINATA", "EX EXPLANADA",
        "EM EXTRAMUROS", "ER EXTRARRADIO", "FC FERROCARRIL", "GL GLORIETA", "GV GRAN VIA",
        "GR GRUPO", "HT HUERTA", "JR JARDINES", "LD LADO", "LG LUGAR", "MZ MANZANA",
        "MS MASIA", "MC MERCADO", "MT MONTE", "ML MUELLE", "MN MUNICIPIO", "PA PARCELA",
        "PQ PARQUE", "PD PARTIDA", "PJ PASAJE", "PS PASEO", "PZ PLAZA", "PB POBLADO",
        "PG POLIGONO", "PR PROLONGACION", "PT PUENTE", "PU PUERTA", "QT QUINTA", "RM RAMAL",
        "RB RAMBLA", "RP RAMPA", "RR RIERA", "RC RINCON", "RD RONDA", "RU RUA", "SA SALIDA",
        "SC SECTOR", "SD SENDA", "SL SOLAR", "SB SUBIDA", "TN TERRENOS", "TO TORRENTE",
        "TR TRAVESIA", "UR URBANIZACION", "VI VIA", "VP VIA PUBLICA"};
    QStringList l{QStringLiteral("=")};
    for (const char *v : kVias)
        l << QString::fromLatin1(v) + QLatin1Char('=') + QString::fromLatin1(v).left(2);
    return l;
}

QStringList EstadosRegistro()
{
    return {QStringLiteral("Activo=A"), QStringLiteral("Cancelado=C"),
            QStringLiteral("Mantenimiento=M")};
}

void BuscaPostal(db::Dataset &ds, const CamposGeograficos &c)
{
    QString p = ds.FieldByName(c.postal).AsString();
    if (p.size() <= 2)
        return;
    ui::HourglassGuard reloj;
    const QString sql = QStringLiteral("SELECT pob.Codigo, pob.Postal, pob.Provincia, prv.IDPais\n"
                                       "FROM Poblacio pob\n"
                                       "INNER JOIN Provinci prv ON prv.Codigo = pob.Provincia\n"
                                       "WHERE pob.Codigo = -1\n"
                                       "OR pob.Postal LIKE :p");
    db::ResultSet r;
    bool hallado = false;
    while (p.size() > 2) {
        r = base().select(sql, {{QStringLiteral("p"), p.size() == 5 ? p : p + QLatin1Char('%')}});
        if (!r.rows.isEmpty() && !r.rows.first().value(1).toString().isEmpty()) {
            hallado = true;
            break;
        }
        p.chop(1);
    }
    auto pon = [&](const QString &campo, int valor) {
        db::Field &f = ds.FieldByName(campo);
        if (f.AsInteger() != valor || f.IsNull())
            f.SetAsInteger(valor);
    };
    if (hallado) {
        const auto &fila = r.rows.first();
        pon(c.pais, fila.value(3).toInt());
        pon(c.provincia, fila.value(2).toInt());
        pon(c.poblacion, fila.value(0).toInt());
    } else {
        for (const QString &campo : {c.pais, c.provincia, c.poblacion})
            if (ds.FieldByName(campo).AsInteger() != 0)
                ds.FieldByName(campo).SetAsInteger(0);
    }
}
