#include "platform/ui/MdiHelpers.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <gtest/gtest.h>

TEST(MdiHelpers, FindsByExactFormNameAndBringsForward)
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    auto *form1 = new QWidget;
    form1->setObjectName(QStringLiteral("FormCompaniaId12"));
    auto *form2 = new QWidget;
    form2->setObjectName(QStringLiteral("FormCompaniaId1"));
    QMdiSubWindow *sub1 = area.addSubWindow(form1);
    QMdiSubWindow *sub2 = area.addSubWindow(form2);
    sub1->show();
    sub2->show();

    EXPECT_EQ(ui::findMdiChild(&area, QStringLiteral("FormCompaniaId12")), sub1);
    EXPECT_EQ(ui::findMdiChild(&area, QStringLiteral("FormCompaniaId1")), sub2);
    EXPECT_EQ(ui::findMdiChild(&area, QStringLiteral("formcompaniaid1")), nullptr);
    EXPECT_EQ(ui::findMdiChild(&area, QStringLiteral("FormCompaniaId123")), nullptr);
    EXPECT_EQ(ui::mdiSubWindowOf(form1), sub1);

    sub1->showMinimized();
    area.setActiveSubWindow(sub2);
    EXPECT_TRUE(ui::activateMdiChild(&area, QStringLiteral("FormCompaniaId12")));
    EXPECT_FALSE(sub1->isMinimized());
    EXPECT_EQ(area.activeSubWindow(), sub1);
    EXPECT_FALSE(ui::activateMdiChild(&area, QStringLiteral("FormPolizaId12")));
}

namespace {

// A form with an edit, as the record windows are; entero tells whether the form is still whole
// (its own destructor has not run).
class FormaConCampo : public QWidget
{
public:
    explicit FormaConCampo(bool &entero) : edit(new QLineEdit(this)), m_entero(entero)
    {
        m_entero = true;
    }
    ~FormaConCampo() override { m_entero = false; }
    QLineEdit *edit;

private:
    bool &m_entero;
};

// Notes whether anything hides the edit while its form is no longer whole.
class VigilaOcultar : public QObject
{
public:
    VigilaOcultar(QWidget *w, const bool &entero) : m_w(w), m_entero(entero)
    {
        w->installEventFilter(this);
    }
    bool ocultoSinFormulario = false;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (o == m_w && e->type() == QEvent::Hide && !m_entero)
            ocultoSinFormulario = true;
        return false;
    }

private:
    QWidget *m_w;
    const bool &m_entero;
};

} // namespace

// A form opened in front of a modal window and deleted without being closed: its dialog goes
// once the form is gone, not from inside the form's destruction (the dialog's hiding would
// reach the form's controls while the form is half destroyed).
TEST(MdiHelpers, ElDialogoDelanteDeUnModalSeVaTrasSuFormulario)
{
    QDialog modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QCoreApplication::processEvents();
    bool entero = false;
    auto *form = new FormaConCampo(entero);
    form->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QDialog> dialogo = ui::MuestraDelanteDeModal(form);
    ASSERT_TRUE(dialogo);
    QCoreApplication::processEvents();
    ASSERT_TRUE(form->edit->isVisible());
    VigilaOcultar vigia(form->edit, entero);
    delete form;
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    EXPECT_FALSE(vigia.ocultoSinFormulario);
    EXPECT_FALSE(dialogo);
    EXPECT_TRUE(modal.isVisible());
}
