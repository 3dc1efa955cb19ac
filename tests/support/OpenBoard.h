#pragma once

#include "BoardRefresh.h"
#include "ConnectionSettings.h"
#include "TForm1.h"

class OrderSource;

// The refresh an OpenBoard's window is the view of: a base of it, so that it is made before
// the window and goes after it.
struct OpenBoardRefresh
{
    OpenBoardRefresh(const ConnectionSettings& settings, TForm1::Mode mode)
        : ownRefresh(settings, TForm1::freedCaption(mode))
    {
        ownRefresh.open();
    }
    OpenBoardRefresh(OrderSource& source, TForm1::Mode mode)
        : ownRefresh(source, TForm1::freedCaption(mode))
    {}

    BoardRefresh ownRefresh;
};

// The board as the program starts it (runBoard): its refresh connected, the window created on
// it, Timer1 on; one object, which the tests hold as a TForm1. Throws DatabaseError where the
// start-up's connect fails. On `source`, the refresh has no connection to open.
class OpenBoard : private OpenBoardRefresh, public TForm1
{
public:
    explicit OpenBoard(const ConnectionSettings& settings = {}, Mode mode = Mode::Design)
        : OpenBoardRefresh(settings, mode)
        , TForm1(ownRefresh, mode)
    {
        ownRefresh.start();
    }
    explicit OpenBoard(OrderSource& source, Mode mode = Mode::Design)
        : OpenBoardRefresh(source, mode)
        , TForm1(ownRefresh, mode)
    {
        ownRefresh.start();
    }
};
