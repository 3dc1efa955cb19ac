#pragma once

#include "DatabaseError.h"
#include "MemoryCursor.h"
#include "OrderSource.h"

#include <QStringList>
#include <QTimer>
#include <optional>
#include <utility>
#include <vector>

// A source of orders in memory: each fetch ends from the event loop with the cursor's rows,
// as the real fetch does once the server has answered, or with the error it was told to
// fail with. It always reaches its rows: `unreached` never comes.
class MemoryFetch : public OrderSource
{
public:
    explicit MemoryFetch(std::vector<MemoryCursor::Row> rows = {})
        : m_cursor(std::move(rows))
    {}

    MemoryCursor& cursor() { return m_cursor; }
    // Makes the next fetch fail with this error, as a lost server would.
    void failNextFetch(const DatabaseError& error) { m_failure = error; }

    void start() override
    {
        if (m_busy)
            return;
        m_busy = true;
        ++m_fetches;
        m_text = statement();
        QTimer::singleShot(0, this, [this] {
            m_busy = false;
            if (m_failure) {
                const DatabaseError error = *std::exchange(m_failure, std::nullopt);
                emit failed(error);
                return;
            }
            m_cursor.open();
            emit fetched(m_cursor);
        });
    }
    bool isBusy() const override { return m_busy; }
    void release() override { m_cursor.close(); }

    // How many fetches were started, and the statement the last one sent.
    int fetches() const { return m_fetches; }
    const QStringList& text() const { return m_text; }

private:
    MemoryCursor m_cursor;
    std::optional<DatabaseError> m_failure;
    bool m_busy = false;
    int m_fetches = 0;
    QStringList m_text;
};
