/*
 * Builds the controls for choosing who receives a message and which predefined text it starts
 * from, and the SMS editing group. In the recipient panel a change of type leads to a preselected
 * number, and the number to a lookup of name, contact and address; type and number are also
 * written to the caller's register row. In the predefined panel a choice is read from the database
 * and sent out through the elegido signal, which Rellena ties to the subject and text edits.
 * MuestraMensajeSMS then turns the typed text into the text with its placeholders resolved.
 */
#include "PanelDestinatario.h"

#include "EnvioSMS.h"
#include "FormMensajePredefinido.h"
#include "Marcadores.h"
#include "core/DApp.h"
#include "core/Permisos.h"
#include "platform/db/Database.h"
#include "platform/ui/ErrorReport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>

namespace {

constexpr int kAreaPredefinidos = 151;

} // namespace

QPushButton *BotonMensajeria(const char *nombre, const char *texto, QWidget *padre)
{
    auto *b = new QPushButton(QString::fromUtf8(texto), padre);
    b->setObjectName(QString::fromLatin1(nombre));
    // Push buttons inside a QDialog are auto-default, so without this Enter in an edit could press
    // one of them.
    b->setAutoDefault(false);
    return b;
}

// The registro is copied, but reg is only pointed to and must outlive the panel. The combos stay
// empty until Inicia is called.
TPanelDestinatario::TPanelDestinatario(QWidget *padre, const RegistroMensaje &registro, int clave,
                                       QVariantMap *reg, bool correo)
    : QObject(padre), m_registro(registro), m_clave(clave), m_reg(reg), m_correo(correo)
{
    ComboTipoDestino = new QComboBox(padre);
    ComboTipoDestino->setObjectName(QStringLiteral("ComboTipoDestino"));
    EditDestinatario = new QSpinBox(padre);
    EditDestinatario->setObjectName(QStringLiteral("EditDestinatario"));
    EditDestinatario->setRange(0, 999999999);
    // Shown at the minimum, 0, so that no recipient looks blank. It is a space because an empty
    // string would switch the special text off.
    EditDestinatario->setSpecialValueText(QStringLiteral(" "));
    LabelDestinatario = new QLabel(padre);
    LabelDestinatario->setObjectName(QStringLiteral("LabelDestinatario"));
    ComboContacto = new QComboBox(padre);
    ComboContacto->setObjectName(QStringLiteral("ComboContacto"));
    ComboContacto->setEditable(true);
    ComboDestino = new QComboBox(padre);
    ComboDestino->setObjectName(QStringLiteral("ComboDestino"));
    ComboDestino->setEditable(true);
    connect(ComboTipoDestino, &QComboBox::currentIndexChanged, this, [this] { CambiaTipo(); });
    connect(EditDestinatario, &QSpinBox::valueChanged, this, [this] { CambiaDestinatario(); });
}

// Takes four rows and three columns, so the caller's next free row is fila + 4.
void TPanelDestinatario::Coloca(QGridLayout *g, int fila, const QString &rotulo)
{
    g->addWidget(new QLabel(QStringLiteral("Enviar a")), fila, 0);
    g->addWidget(ComboTipoDestino, fila, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Destinatario")), fila + 1, 0);
    g->addWidget(EditDestinatario, fila + 1, 1);
    g->addWidget(LabelDestinatario, fila + 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Contacto")), fila + 2, 0);
    g->addWidget(ComboContacto, fila + 2, 1, 1, 2);
    g->addWidget(new QLabel(rotulo), fila + 3, 0);
    g->addWidget(ComboDestino, fila + 3, 1, 1, 2);
    g->setColumnStretch(2, 1);
}

void TPanelDestinatario::Inicia()
{
    // The first addItem would already make an entry current and fire CambiaTipo for the wrong
    // type. With signals held back, the explicit call at the end runs it once, even when the
    // preselected type is the first entry.
    const QSignalBlocker b(ComboTipoDestino);
    // Each entry is text and number joined by an equals sign: "Cliente=2" shows "Cliente" and
    // carries 2 as its data.
    for (const QString &t : m_registro.tipos)
        ComboTipoDestino->addItem(t.section(QLatin1Char('='), 0, 0),
                                  t.section(QLatin1Char('='), 1).toInt());
    ComboTipoDestino->setCurrentIndex(ComboTipoDestino->findData(m_registro.preseleccion));
    CambiaTipo();
}

void TPanelDestinatario::CambiaTipo()
{
    const int tipo = ComboTipoDestino->currentData().toInt();
    m_reg->insert(QStringLiteral("IDTipoDestino"), tipo);
    const int id = PreseleccionaDestinatario(m_registro.prefijo, tipo, m_clave);
    // The spin box signals only when its value changes. If the old type had recipient 7 and the
    // new one also gives 7, setValue would do nothing and the old type's name and address would
    // remain, so the lookup is called directly.
    if (EditDestinatario->value() == id)
        CambiaDestinatario();
    else
        EditDestinatario->setValue(id);
}

// Reached from the spin box signal or directly from CambiaTipo, which has already stored the type.
// The number is stored and the previous recipient's data cleared before the test for 0, so
// clearing the recipient leaves no name or address entry behind.
void TPanelDestinatario::CambiaDestinatario()
{
    const int id = EditDestinatario->value();
    m_reg->insert(QStringLiteral("IDDestino"), id);
    ComboContacto->clear();
    ComboDestino->clear();
    NombreDestinatario.clear();
    LabelDestinatario->clear();
    if (id <= 0)
        return;
    const ContactoDestinatario c =
        LeeContacto(ComboTipoDestino->currentData().toInt(), id, m_correo);
    NombreDestinatario = c.nombre;
    LabelDestinatario->setText(c.nombre);
    if (!c.persona.isEmpty())
        ComboContacto->addItem(c.persona);
    if (!c.direccion.isEmpty())
        ComboDestino->addItem(c.direccion);
}

TPanelPredefinido::TPanelPredefinido(QWidget *padre, int tipo, bool sms)
    : QObject(padre), m_tipo(tipo), m_sms(sms)
{
    ComboPredefinido = new QComboBox(padre);
    ComboPredefinido->setObjectName(QStringLiteral("ComboPredefinido"));
    BitBtnNuevo = BotonMensajeria("BitBtnNuevo", "&Nuevo", padre);
    BitBtnAbrir = BotonMensajeria("BitBtnAbrir", "&Abrir", padre);
    BitBtnAbrir->setEnabled(false);
    // Without this permission messages can still be chosen from the combo, but not created or
    // opened.
    const bool mantiene = TienePermiso(kAreaPredefinidos, 0);
    BitBtnNuevo->setVisible(mantiene);
    BitBtnAbrir->setVisible(mantiene);
    connect(ComboPredefinido, &QComboBox::currentIndexChanged, this, [this] { Cambia(); });
    // Either window may change the list; the message kept or made is chosen again.
    auto reelige = [this](int numero) {
        // Carga runs with signals blocked and keeps the earlier choice, so Cambia runs only if the
        // index set below is a different one.
        Carga();
        const int i = ComboPredefinido->findData(numero);
        // A number of 0 or less, or a message that the list does not hold because it is inactive
        // or of another type, leaves the choice made by Carga.
        if (numero > 0 && i >= 0)
            ComboPredefinido->setCurrentIndex(i);
    };
    connect(BitBtnNuevo, &QPushButton::clicked, this,
            [this, reelige] { reelige(NuevoMensajePredefinido(m_tipo)); });
    connect(BitBtnAbrir, &QPushButton::clicked, this, [this, reelige] {
        const int actual = Actual();
        const int n = AbreMensajePredefinido(actual);
        reelige(n > 0 ? n : actual);
    });
}

// Acts on later choices only, and each one replaces whatever has been typed. The connection ends
// when asunto is destroyed, so texto must live at least as long.
void TPanelPredefinido::Rellena(QLineEdit *asunto, QPlainTextEdit *texto)
{
    connect(this, &TPanelPredefinido::elegido, asunto,
            [asunto, texto](const QString &a, const QString &t) {
                asunto->setText(a);
                texto->setPlainText(t);
            });
}

// Gives 0 for the blank first entry and also for a combo not loaded yet.
int TPanelPredefinido::Actual() const
{
    return ComboPredefinido->currentData().toInt();
}

void TPanelPredefinido::Carga()
{
    // Clearing and refilling would otherwise run Cambia on the blank entry, and its empty elegido
    // would wipe the subject and text being written.
    const QSignalBlocker b(ComboPredefinido);
    const int antes = Actual();
    ComboPredefinido->clear();
    ComboPredefinido->addItem(QString(), 0);
    const db::ResultSet rs = DApp->Base().select(
        QStringLiteral("SELECT IDMenPredefinido, MenPredefinido FROM MenPredefinido\n"
                       "WHERE IDTipo = :t AND Activo = :a\nORDER BY MenPredefinido"),
        {{QStringLiteral("t"), m_tipo}, {QStringLiteral("a"), true}});
    for (const auto &r : rs.rows)
        ComboPredefinido->addItem(r[1].toString(), r[0].toInt());
    // findData gives -1 when the earlier message is no longer listed; qMax turns that into 0, the
    // blank entry.
    ComboPredefinido->setCurrentIndex(qMax(0, ComboPredefinido->findData(antes)));
}

void TPanelPredefinido::Cambia()
{
    const int id = Actual();
    BitBtnAbrir->setEnabled(id > 0);
    if (id <= 0) {
        emit elegido(QString(), QString());
        return;
    }
    const db::ResultSet rs = DApp->Base().select(
        m_sms ? QStringLiteral("SELECT SMSAsunto, SMSMensaje FROM MenPredefinido\n"
                               "WHERE IDMenPredefinido = :i")
              : QStringLiteral("SELECT CorreoAsunto, CorreoMensaje FROM MenPredefinido\n"
                               "WHERE IDMenPredefinido = :i"),
        {{QStringLiteral("i"), id}});
    // A message that no longer exists emits nothing, so the edits keep their contents. The columns
    // are taken by position: subject, then text.
    if (!rs.rows.isEmpty())
        emit elegido(rs.rows[0][0].toString(), rs.rows[0][1].toString());
}

// The group is returned without a parent, and the caller must place it in a window. Laying out the
// predefined controls makes them children of the group. Typing is not connected to the preview
// here: the caller has to run MuestraMensajeSMS when the text changes.
MensajeSMS CreaMensajeSMS(TPanelPredefinido *predefinido)
{
    MensajeSMS m;
    m.asunto = new QLineEdit;
    m.asunto->setObjectName(QStringLiteral("EditAsunto"));
    m.texto = new QPlainTextEdit;
    m.texto->setObjectName(QStringLiteral("MemoMensaje"));
    m.previo = new QPlainTextEdit;
    m.previo->setObjectName(QStringLiteral("MemoPrevio"));
    m.previo->setReadOnly(true);
    m.contador = new QLabel(QStringLiteral("0/%1").arg(kMaxSMS));
    m.contador->setObjectName(QStringLiteral("LabelContador"));
    m.acuse =
        new QCheckBox(QStringLiteral("Ac&use de entrega (recibirá aviso por correo electrónico)"));
    m.acuse->setObjectName(QStringLiteral("CheckBoxAcuse"));
    m.grupo = new QGroupBox(QStringLiteral("Mensaje"));
    m.grid = new QGridLayout(m.grupo);
    m.grid->addWidget(new QLabel(QStringLiteral("Predefinido")), 0, 0);
    m.grid->addWidget(predefinido->ComboPredefinido, 0, 1);
    m.grid->addWidget(predefinido->BitBtnNuevo, 0, 2);
    m.grid->addWidget(predefinido->BitBtnAbrir, 0, 3);
    m.grid->addWidget(new QLabel(QStringLiteral("Asunto  (este texto no se envía)")), 1, 0);
    m.grid->addWidget(m.asunto, 1, 1, 1, 3);
    m.grid->addWidget(new QLabel(QStringLiteral("Texto")), 2, 0, Qt::AlignTop);
    m.grid->addWidget(m.texto, 2, 1, 1, 3);
    m.grid->addWidget(new QLabel(QStringLiteral("Previsualización texto mensaje")), 3, 0, 1, 3);
    m.grid->addWidget(m.contador, 3, 3, Qt::AlignRight);
    m.grid->addWidget(m.previo, 4, 0, 1, 4);
    m.grid->addWidget(m.acuse, 5, 0, 1, 4);
    m.grid->setColumnStretch(1, 1);
    predefinido->Rellena(m.asunto, m.texto);
    return m;
}

QString MuestraMensajeSMS(const MensajeSMS &m, const TDDoc &doc, QWidget *padre)
{
    QString escrito = m.texto->toPlainText();
    if (escrito.size() > kMaxSMS) {
        // Putting the cut text back must not signal a change, or a caller that runs this function
        // on each change would enter it again. The cursor goes to the end because setPlainText
        // leaves it at the start.
        const QSignalBlocker b(m.texto);
        escrito.truncate(kMaxSMS);
        m.texto->setPlainText(escrito);
        m.texto->moveCursor(QTextCursor::End);
    }
    const QString texto = ResuelveMarcadores(doc, escrito, false, padre);
    m.previo->setPlainText(texto);
    // The cut above counts the text as typed, the counter the text resolved: "[CliNombre]" is 11
    // characters typed but 3 once it becomes "Ana".
    m.contador->setText(QStringLiteral("%1/%2").arg(texto.size()).arg(kMaxSMS));
    return texto;
}
