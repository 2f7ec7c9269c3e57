#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

namespace {
AnswerHook &hook()
{
    static AnswerHook h;
    return h;
}
} // namespace

void setAnswerHook(AnswerHook h)
{
    hook() = std::move(h);
}

QString textoErrorSinDescripcion()
{
    return QStringLiteral("Se ha producido un error inesperado y no se dispone de su "
                          "descripción. Lo que estaba haciendo no se ha completado.");
}

int message(Icon icon, const QString &text, int buttons, QWidget *parent, const QString &title,
            const QString &content)
{
    QString caption = title.isEmpty() ? QApplication::applicationDisplayName() : title;
    // A box is never shown without words: an error that brought none still says so.
    const QString shown = text.trimmed().isEmpty() && content.trimmed().isEmpty()
                              ? textoErrorSinDescripcion()
                              : text;
    if (hook())
        return hook()(MessageRequest{icon, caption, shown, buttons, content});

    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(shown);
    if (!content.isEmpty())
        box.setInformativeText(content);
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    struct Pair
    {
        Button b;
        const char *text;
        QMessageBox::ButtonRole role;
    };
    const Pair pairs[] = {{Yes, "&Sí", QMessageBox::YesRole},
                          {No, "&No", QMessageBox::NoRole},
                          {Ok, "Aceptar", QMessageBox::AcceptRole},
                          {Cancel, "Cancelar", QMessageBox::RejectRole}};
    QAbstractButton *byButton[16] = {};
    for (const auto &p : pairs) {
        if (buttons & p.b) {
            QPushButton *pb = box.addButton(QString::fromUtf8(p.text), p.role);
            byButton[p.b] = pb;
        }
    }
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    for (int b : {Yes, No, Ok, Cancel})
        if (byButton[b] && byButton[b] == clicked)
            return b;
    return Close;
}

void info(const QString &text, QWidget *parent)
{
    message(Icon::Information, text, Ok, parent);
}

void warning(const QString &text, QWidget *parent)
{
    message(Icon::Warning, text, Ok, parent);
}

void error(const QString &text, QWidget *parent)
{
    message(Icon::Error, text, Ok, parent);
}

bool confirm(const QString &text, QWidget *parent)
{
    return message(Icon::Question, text, Yes | No, parent) == Yes;
}

} // namespace ui
