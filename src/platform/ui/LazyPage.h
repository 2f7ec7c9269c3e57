#pragma once
// A page of a tab control whose widgets are made the first time it is shown (or when the
// window first asks for them), so that opening a window does not make what a page the user
// may never look at holds. Built late, its widgets still take the focus by Tab where they
// would have had the page been built with its window.

#include <QWidget>
#include <functional>

namespace ui {

class LazyPage : public QWidget
{
    Q_OBJECT
public:
    // make fills the page (its layout and widgets); it runs once.
    explicit LazyPage(std::function<void(QWidget *page)> make, QWidget *parent = nullptr);

    bool built() const { return !m_make; }
    // Makes the page now, when it was not made yet.
    void build();

    void setVisible(bool visible) override;

private:
    std::function<void(QWidget *)> m_make;
};

} // namespace ui
