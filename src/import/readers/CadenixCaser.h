#pragma once
// The receipt readers of Caser's quoted comma-separated files after a header: the certificate
// case, the effect date inside column 7, numbers cut to their widths for check and import.

#include "import/CadenixLector.h"

class TCadenixCaser : public TCadenixLectorRecibos
{
public:
    TCadenixCaser();
};

class TCadenixCaser2011 : public TCadenixLectorRecibos
{
public:
    TCadenixCaser2011();
};
