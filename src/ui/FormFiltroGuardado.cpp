#include "ui/FormFiltroGuardado.h"

#include "core/DApp.h"
#include "core/Fechas.h"
#include "platform/db/Database.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ErrorReport.h"
#include "platform/ui/Modal.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

const QString kFormatoFecha = QStringLiteral("dd/MM/yyyy");

db::Database &base()
{
    return DApp->Base();
}

} // namespace

TFormFiltroGuardado::TFormFiltroGuardado(const DeclaracionFiltro &decl, QWidget *parent)
    : QDialog(parent), m_decl(decl)
{
    setObjectName(decl.nombre);
    setWindowTitle(decl.titulo);
    auto *lay = new QVBoxLayout(this);

    auto *cab = new QHBoxLayout;
    auto *lFil = new QLabel(QStringLiteral("Fil&tros"));
    ComboFiltros = new QComboBox;
    ComboFiltros->setObjectName(QStringLiteral("ComboFiltros"));
    ComboFiltros->setMinimumWidth(220);
    lFil->setBuddy(ComboFiltros);
    cab->addWidget(lFil);
    cab->addWidget(ComboFiltros, 1);
    lay->addLayout(cab);

    auto *datos = new QHBoxLayout;
    EditCodigo = new QLineEdit(QStringLiteral("0"));
    EditCodigo->setMaximumWidth(70);
    EditNombre = new QLineEdit;
    EditNombre->setMaxLength(30);
    EditFecha = new QLineEdit;
    EditFecha->setMaximumWidth(90);
    EditFecha->setReadOnly(true);
    EditFecha->installEventFilter(this);
    datos->addWidget(new QLabel(QStringLiteral("Nº Filtro")));
    datos->addWidget(EditCodigo);
    datos->addWidget(new QLabel(QStringLiteral("Nombre")));
    datos->addWidget(EditNombre, 1);
    datos->addWidget(new QLabel(QStringLiteral("Fecha")));
    datos->addWidget(EditFecha);
    lay->addLayout(datos);

    auto *lDet = new QLabel(QStringLiteral("&Detalle"));
    GridDetalle = new QTableWidget(0, 4);
    GridDetalle->setHorizontalHeaderLabels({QStringLiteral("Op."), QStringLiteral("Campo"),
                                            QStringLiteral("Cond."), QStringLiteral("Criterio")});
    GridDetalle->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridDetalle->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDetalle->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDetalle->verticalHeader()->hide();
    GridDetalle->horizontalHeader()->setStretchLastSection(true);
    GridDetalle->setColumnWidth(0, 40);
    GridDetalle->setColumnWidth(1, 130);
    GridDetalle->setColumnWidth(2, 50);
    GridDetalle->setContextMenuPolicy(Qt::CustomContextMenu);
    lDet->setBuddy(GridDetalle);
    lay->addWidget(lDet);
    lay->addWidget(GridDetalle, 1);

    auto *bot = new QHBoxLayout;
    auto boton = [&](const QString &t, const QString &pista) {
        auto *b = new QPushButton(t);
        b->setToolTip(pista);
        b->setAutoDefault(false);
        bot->addWidget(b);
        return b;
    };
    ButtonCerrar = boton(QStringLiteral("&Cerrar"), QStringLiteral("Cerrar"));
    bot->addStretch(1);
    ButtonNuevo = boton(QStringLiteral("&Nuev."), QStringLiteral("Nuevo filtro"));
    ButtonArchivar = boton(QStringLiteral("&Arch."), QStringLiteral("Archivar filtro"));
    ButtonEliminar = boton(QStringLiteral("&Elimin."), QStringLiteral("Eliminar filtro"));
    ButtonAyuda = boton(QStringLiteral("A&yud."), QStringLiteral("Ayuda"));
    ButtonFiltrar = boton(QStringLiteral("&Filtrar"), QStringLiteral("Aplicar Filtro"));
    lay->addLayout(bot);

    connect(ButtonCerrar, &QPushButton::clicked, this, [this] { close(); });
    connect(ButtonNuevo, &QPushButton::clicked, this, [this] { Nuevo(); });
    connect(ButtonArchivar, &QPushButton::clicked, this, [this] { Archiva(); });
    connect(ButtonEliminar, &QPushButton::clicked, this, [this] { Elimina(); });
    connect(ButtonFiltrar, &QPushButton::clicked, this, [this] { Filtrar(); });
    connect(EditNombre, &QLineEdit::textEdited, this, [this] { m_sucio = true; });
    connect(EditCodigo, &QLineEdit::textEdited, this, [this] { m_sucio = true; });
    connect(ComboFiltros, &QComboBox::activated, this, [this](int i) {
        const int codigo = ComboFiltros->itemData(i).toInt();
        if (codigo == m_codigo)
            return;
        if (!preguntaGuardar()) {
            ButtonArchivar->setFocus();
            return;
        }
        EligeFiltro(codigo);
    });
    connect(GridDetalle, &QTableWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        QMenu m(this);
        m.addAction(QStringLiteral("&Insertar"), this, [this] { InsertaCondicion(); });
        m.addAction(QStringLiteral("&Modificar"), this, [this] { ModificaCondicion(); });
        m.addAction(QStringLiteral("&Eliminar"), this, [this] { EliminaCondicion(); });
        m.addAction(QStringLiteral("Eliminar todos"), this, [this] { EliminaTodas(); });
        m.exec(GridDetalle->viewport()->mapToGlobal(p));
    });
    connect(GridDetalle, &QTableWidget::cellDoubleClicked, this, [this] { ModificaCondicion(); });

    cargaFiltros();
    if (ComboFiltros->count() > 0)
        EligeFiltro(ComboFiltros->itemData(0).toInt());
    else
        Nuevo();
    resize(620, 420);
}

void TFormFiltroGuardado::cargaFiltros()
{
    m_cargando = true;
    ComboFiltros->clear();
    for (const auto &f : base()
                             .select(QStringLiteral("SELECT Codigo, Nombre FROM %1 ORDER BY "
                                                    "Nombre, Codigo")
                                         .arg(m_decl.def->tabla))
                             .rows)
        ComboFiltros->addItem(f.value(1).toString(), f.value(0).toInt());
    ComboFiltros->setCurrentIndex(ComboFiltros->findData(m_codigo));
    m_cargando = false;
}

void TFormFiltroGuardado::cargaCondiciones()
{
    const int actual = GridDetalle->currentRow();
    GridDetalle->setRowCount(0);
    m_filas.clear();
    if (m_codigo == 0)
        return;
    const auto rs = base().select(QStringLiteral("SELECT Codigo, Op, Cmp, Cnd, Crt FROM %1 WHERE "
                                                 "Filtro = :f ORDER BY Codigo")
                                      .arg(m_decl.def->tablaDetalle),
                                  {{QStringLiteral("f"), m_codigo}});
    GridDetalle->setRowCount(rs.rows.size());
    for (int i = 0; i < rs.rows.size(); ++i) {
        const auto &f = rs.rows[i];
        m_filas << f.value(0).toInt();
        const CondicionFiltro c{f.value(1).toString(), f.value(2).toString(), f.value(3).toString(),
                                f.value(4).toString()};
        const QStringList textos{c.op, c.cmp, c.cnd, TextoCriterio(base(), *m_decl.def, c)};
        for (int j = 0; j < 4; ++j)
            GridDetalle->setItem(i, j, new QTableWidgetItem(textos[j]));
    }
    if (!m_filas.isEmpty())
        GridDetalle->setCurrentCell(std::clamp(actual, 0, int(m_filas.size()) - 1), 0);
}

void TFormFiltroGuardado::EligeFiltro(int codigo)
{
    const auto rs =
        base().select(QStringLiteral("SELECT Codigo, Nombre, Fecha FROM %1 WHERE Codigo = :c")
                          .arg(m_decl.def->tabla),
                      {{QStringLiteral("c"), codigo}});
    if (rs.rows.isEmpty())
        return;
    m_codigo = codigo;
    EditCodigo->setText(QString::number(codigo));
    EditNombre->setText(rs.rows[0].value(1).toString());
    EditFecha->setText(rs.rows[0].value(2).toDate().toString(kFormatoFecha));
    m_sucio = false;
    ComboFiltros->setCurrentIndex(ComboFiltros->findData(codigo));
    GridDetalle->setCurrentCell(-1, -1);
    cargaCondiciones();
    if (!m_filas.isEmpty())
        GridDetalle->setCurrentCell(0, 0);
}

bool TFormFiltroGuardado::preguntaGuardar()
{
    if (!m_sucio)
        return true;
    const int r = ui::message(ui::Icon::Question,
                              m_codigo == 0 ? QStringLiteral("¿Guardar nuevo registro?")
                                            : QStringLiteral("¿Guardar cambios?"),
                              ui::Yes | ui::No | ui::Cancel, this);
    if (r != ui::Yes && r != ui::No)
        return false;
    if (r == ui::Yes)
        return Archiva(false);
    if (m_codigo != 0)
        EligeFiltro(m_codigo);
    m_sucio = false;
    return true;
}

void TFormFiltroGuardado::Nuevo()
{
    if (!preguntaGuardar())
        return;
    m_codigo = 0;
    EditCodigo->setText(QStringLiteral("0"));
    EditNombre->clear();
    EditFecha->setText(QDate::currentDate().toString(kFormatoFecha));
    m_sucio = true;
    cargaFiltros();
    ComboFiltros->setCurrentIndex(-1);
    GridDetalle->setRowCount(0);
    m_filas.clear();
    EditNombre->setFocus();
}

bool TFormFiltroGuardado::Archiva(bool avisa)
{
    const QString nombre = EditNombre->text().trimmed();
    const QDate fecha = QDate::fromString(EditFecha->text(), kFormatoFecha);
    if (nombre.isEmpty()) {
        ui::error(QStringLiteral("Falta indicar Nombre."), this);
        EditNombre->setFocus();
        return false;
    }
    if (!fecha.isValid()) {
        ui::error(QStringLiteral("Falta indicar Fecha."), this);
        return false;
    }
    const bool hecho = ui::guarded(this, [&] {
        db::Database &b = base();
        b.begin();
        try {
            if (m_codigo == 0) {
                bool ok = false;
                int codigo = EditCodigo->text().trimmed().toInt(&ok);
                if (!ok || codigo <= 0)
                    codigo = b.scalar(QStringLiteral("SELECT COALESCE(MAX(Codigo), 0) + 1 FROM %1")
                                          .arg(m_decl.def->tabla))
                                 .toInt();
                b.exec(QStringLiteral("INSERT INTO %1 (Codigo, Nombre, Fecha) VALUES (:c, :n, :f)")
                           .arg(m_decl.def->tabla),
                       {{QStringLiteral("c"), codigo},
                        {QStringLiteral("n"), nombre},
                        {QStringLiteral("f"), fecha}});
                m_codigo = codigo;
            } else {
                b.exec(QStringLiteral("UPDATE %1 SET Nombre = :n, Fecha = :f WHERE Codigo = :c")
                           .arg(m_decl.def->tabla),
                       {{QStringLiteral("c"), m_codigo},
                        {QStringLiteral("n"), nombre},
                        {QStringLiteral("f"), fecha}});
            }
            b.commit();
        } catch (...) {
            b.rollback();
            throw;
        }
    });
    if (!hecho)
        return false;
    m_sucio = false;
    EditCodigo->setText(QString::number(m_codigo));
    cargaFiltros();
    if (avisa)
        ui::info(QStringLiteral("Filtro archivado."), this);
    return true;
}

void TFormFiltroGuardado::Elimina()
{
    if (m_codigo == 0 || !ui::confirm(QStringLiteral("¿Eliminar Filtro?"), this))
        return;
    const bool hecho = ui::guarded(this, [&] {
        db::Database &b = base();
        b.begin();
        try {
            const db::Params p{{QStringLiteral("c"), m_codigo}};
            b.exec(QStringLiteral("DELETE FROM %1 WHERE Filtro = :c").arg(m_decl.def->tablaDetalle),
                   p);
            b.exec(QStringLiteral("DELETE FROM %1 WHERE Codigo = :c").arg(m_decl.def->tabla), p);
            b.commit();
        } catch (...) {
            b.rollback();
            throw;
        }
    });
    if (!hecho)
        return;
    m_sucio = false;
    m_codigo = 0;
    cargaFiltros();
    ui::info(QStringLiteral("Filtro eliminado."), this);
    if (ComboFiltros->count() > 0)
        EligeFiltro(ComboFiltros->itemData(0).toInt());
    else
        Nuevo();
}

void TFormFiltroGuardado::GuardaCondicion(const CondicionFiltro &c, int fila)
{
    db::Database &b = base();
    b.begin();
    try {
        const db::Params p{{QStringLiteral("op"), c.op},
                           {QStringLiteral("cmp"), c.cmp},
                           {QStringLiteral("cnd"), c.cnd},
                           {QStringLiteral("crt"), c.crt},
                           {QStringLiteral("f"), m_codigo}};
        if (fila < 0)
            b.exec(QStringLiteral("INSERT INTO %1 (Filtro, Op, Cmp, Cnd, Crt) VALUES "
                                  "(:f, :op, :cmp, :cnd, :crt)")
                       .arg(m_decl.def->tablaDetalle),
                   p);
        else
            b.exec(QStringLiteral("UPDATE %1 SET Op = :op, Cmp = :cmp, Cnd = :cnd, Crt = :crt "
                                  "WHERE Codigo = :c AND Filtro = :f")
                       .arg(m_decl.def->tablaDetalle),
                   db::Params(p) << qMakePair(QStringLiteral("c"), QVariant(m_filas.at(fila))));
        QuitaOperadorInicial(b, *m_decl.def, m_codigo);
        b.commit();
    } catch (...) {
        b.rollback();
        throw;
    }
    cargaCondiciones();
    if (fila < 0 && !m_filas.isEmpty())
        GridDetalle->setCurrentCell(m_filas.size() - 1, 0);
}

void TFormFiltroGuardado::InsertaCondicion()
{
    // A new filter is saved first so that its conditions get its number.
    if (m_codigo == 0 && !Archiva(false))
        return;
    CondicionFiltro c;
    if (!m_filas.isEmpty())
        c.op = QStringLiteral("Y");
    TFormFilDetalle d(m_decl, c, m_filas.isEmpty(), this);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return;
    ui::guarded(this, [&] { GuardaCondicion(d.condicion(), -1); });
}

void TFormFiltroGuardado::ModificaCondicion()
{
    const int fila = GridDetalle->currentRow();
    if (fila < 0 || fila >= m_filas.size())
        return;
    const CondicionFiltro c{GridDetalle->item(fila, 0)->text(), GridDetalle->item(fila, 1)->text(),
                            GridDetalle->item(fila, 2)->text(),
                            base()
                                .scalar(QStringLiteral("SELECT Crt FROM %1 WHERE Codigo = :c")
                                            .arg(m_decl.def->tablaDetalle),
                                        {{QStringLiteral("c"), m_filas.at(fila)}})
                                .toString()};
    TFormFilDetalle d(m_decl, c, fila == 0, this);
    if (ui::EjecutaModal(d) != QDialog::Accepted)
        return;
    ui::guarded(this, [&] { GuardaCondicion(d.condicion(), fila); });
}

void TFormFiltroGuardado::EliminaCondicion()
{
    const int fila = GridDetalle->currentRow();
    if (fila < 0 || fila >= m_filas.size() || !ui::confirm(QStringLiteral("¿Eliminar?"), this))
        return;
    ui::guarded(this, [&] {
        db::Database &b = base();
        b.begin();
        try {
            b.exec(QStringLiteral("DELETE FROM %1 WHERE Codigo = :c").arg(m_decl.def->tablaDetalle),
                   {{QStringLiteral("c"), m_filas.at(fila)}});
            QuitaOperadorInicial(b, *m_decl.def, m_codigo);
            b.commit();
        } catch (...) {
            b.rollback();
            throw;
        }
        cargaCondiciones();
    });
}

void TFormFiltroGuardado::EliminaTodas()
{
    if (m_codigo == 0 || !ui::confirm(QStringLiteral("¿Eliminar todos?"), this))
        return;
    ui::guarded(this, [&] {
        base().exec(
            QStringLiteral("DELETE FROM %1 WHERE Filtro = :c").arg(m_decl.def->tablaDetalle),
            {{QStringLiteral("c"), m_codigo}});
        cargaCondiciones();
    });
}

void TFormFiltroGuardado::Filtrar()
{
    if (m_codigo == 0)
        return;
    QList<CondicionFiltro> l;
    if (!ui::guarded(this, [&] {
            l = LeeFiltro(base(), *m_decl.def, m_codigo);
            // A criterion that does not suit its field is refused here, not in the list.
            ConstruyePredicado(*m_decl.def, l);
        }))
        return;
    m_resultado = l;
    m_filtrado = true;
    m_sucio = false;
    accept();
}

void TFormFiltroGuardado::closeEvent(QCloseEvent *e)
{
    if (!preguntaGuardar()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

bool TFormFiltroGuardado::eventFilter(QObject *o, QEvent *e)
{
    if (o == EditFecha && e->type() == QEvent::KeyPress) {
        const QDate actual = QDate::fromString(EditFecha->text(), kFormatoFecha);
        const QDate f = SeleccionaFecha(actual.isValid() ? actual : QDate::currentDate(), this);
        if (f.isValid() && f != actual) {
            EditFecha->setText(f.toString(kFormatoFecha));
            m_sucio = true;
        }
        return true;
    }
    return QDialog::eventFilter(o, e);
}

TFormFilDetalle::TFormFilDetalle(const DeclaracionFiltro &decl, const CondicionFiltro &c,
                                 bool primera, QWidget *parent)
    : QDialog(parent), m_decl(decl)
{
    setObjectName(QStringLiteral("FormFilDetalle"));
    setWindowTitle(QStringLiteral("Detalle filtro"));
    auto *form = new QFormLayout;
    ComboOp = new QComboBox;
    ComboOp->addItems({QString(), QStringLiteral("Y"), QStringLiteral("O")});
    ComboOp->setCurrentText(c.op);
    ComboOp->setEnabled(!primera);
    ComboCampo = new QComboBox;
    ComboCampo->addItems(decl.def->etiquetas());
    ComboCampo->setCurrentIndex(ComboCampo->findText(c.cmp));
    ComboCondicion = new QComboBox;
    ComboCondicion->addItems({QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<="),
                              QStringLiteral(">="), QStringLiteral("<"), QStringLiteral(">")});
    ComboCondicion->setCurrentIndex(c.cnd.isEmpty() ? 0 : ComboCondicion->findText(c.cnd));
    ComboCriterio = new QComboBox;
    EditCriterio = new QLineEdit;
    EditCriterio->setMaxLength(50);
    auto *crit = new QHBoxLayout;
    crit->setContentsMargins(0, 0, 0, 0);
    crit->addWidget(ComboCriterio, 1);
    crit->addWidget(EditCriterio, 1);
    form->addRow(QStringLiteral("Op."), ComboOp);
    form->addRow(QStringLiteral("Campo"), ComboCampo);
    form->addRow(QStringLiteral("Condición"), ComboCondicion);
    form->addRow(QStringLiteral("Criterio"), crit);
    auto *lay = new QVBoxLayout(this);
    lay->addLayout(form);
    auto *bot = new QHBoxLayout;
    bot->addStretch(1);
    ButtonAceptar = new QPushButton(QStringLiteral("&Aceptar"));
    ButtonCerrar = new QPushButton(QStringLiteral("&Cerrar"));
    bot->addWidget(ButtonAceptar);
    bot->addWidget(ButtonCerrar);
    lay->addLayout(bot);
    connect(ButtonAceptar, &QPushButton::clicked, this, [this] {
        if (ComboCampo->currentText().isEmpty() || ComboCondicion->currentText().isEmpty()) {
            ui::error(QStringLiteral("Falta indicar Campo o Condición."), this);
            return;
        }
        accept();
    });
    connect(ButtonCerrar, &QPushButton::clicked, this, [this] { reject(); });
    connect(ComboCampo, &QComboBox::activated, this, [this] { ConfiguraCriterio(); });
    ConfiguraCriterio();
    // The stored criterion of the condition being changed.
    if (const int i = ComboCriterio->findData(c.crt); ComboCriterio->isVisible() || i >= 0)
        ComboCriterio->setCurrentIndex(i);
    EditCriterio->setText(c.crt);
    resize(420, 180);
}

void TFormFilDetalle::ConfiguraCriterio()
{
    const CampoFiltro *campo = m_decl.def->campo(ComboCampo->currentText());
    ComboCriterio->clear();
    ComboCriterio->setToolTip(campo && campo->pista ? QString::fromUtf8(campo->pista) : QString());
    EditCriterio->clear();
    EditCriterio->setInputMask(QString());
    const EditorFiltro editor = campo ? campo->editor() : EditorFiltro::Texto;
    const bool lista = editor == EditorFiltro::Lista || editor == EditorFiltro::Referencia;
    if (editor == EditorFiltro::Lista) {
        for (const QString &v : campo->valores())
            ComboCriterio->addItem(v, v);
    } else if (editor == EditorFiltro::Referencia) {
        // The reference table by name, storing its code.
        if (const ReferenciaFiltro *r = ReferenciaFiltroDe(QString::fromLatin1(campo->referencia)))
            for (const auto &f :
                 DApp->Base()
                     .select(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %2")
                                 .arg(QLatin1String(r->clave), QLatin1String(r->nombre),
                                      QLatin1String(r->tabla)))
                     .rows)
                ComboCriterio->addItem(f.value(1).toString(), f.value(0).toString());
    } else if (editor == EditorFiltro::Fecha) {
        EditCriterio->setInputMask(QStringLiteral("99/99/9999;_"));
    }
    ComboCriterio->setCurrentIndex(-1);
    ComboCriterio->setVisible(lista);
    EditCriterio->setVisible(!lista);
}

CondicionFiltro TFormFilDetalle::condicion() const
{
    const bool lista = !ComboCriterio->isHidden();
    return {ComboOp->isEnabled() ? ComboOp->currentText() : QString(), ComboCampo->currentText(),
            ComboCondicion->currentText(),
            lista ? ComboCriterio->currentData().toString() : EditCriterio->text().trimmed()};
}
