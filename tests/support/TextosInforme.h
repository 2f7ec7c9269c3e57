#pragma once
// Every text a prepared report draws, page after page, in drawing order.

#include "platform/report/PreparedReport.h"

#include <QStringList>

namespace test {

inline QStringList TextosInforme(const report::PreparedReport &informe)
{
    QStringList textos;
    for (const auto &pagina : informe.pages)
        for (const auto &item : pagina.items)
            textos << item.text;
    return textos;
}

} // namespace test
