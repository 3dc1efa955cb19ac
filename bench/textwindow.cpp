// The second yardstick for the running board's memory: the empty window (bench/emptywindow),
// shown maximized the same way, with what any window that shows the yard cannot do without
// and the empty window never loads: two lines of text in the board's two fonts (fontconfig,
// FreeType, HarfBuzz and the font files) and a connection to the server, held open (the
// client library, and the TLS library that it links and starts). What the board takes
// above this window is its own: its widgets, pictures, clock, model and query.
//
//   bench/textwindow   (with MARIADB_HOME set, as bench/running-board.sh does)
#include "BareClient.h"
#include "TahomaFont.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    const QString family = ensureTahoma();
    const MysqlHandle connection = bareConnection();
    runBareQuery(connection.get(), "SELECT 1");

    QWidget window;
    window.setWindowTitle(QStringLiteral("Text window"));
    auto* layout = new QVBoxLayout(&window);
    const QString text = QStringLiteral("VISÃO GERAL DO PÁTIO ABC1D23 0123456789 R$ 1.234,56");
    for (const bool bold : {false, true}) {
        auto* label = new QLabel(text, &window);
        QFont font(family, 8);
        font.setBold(bold);
        label->setFont(font);
        layout->addWidget(label);
    }
    layout->addStretch();
    window.showMaximized();
    return QApplication::exec();
}
