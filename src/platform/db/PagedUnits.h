#pragma once
// A batch job's documents committed a page at a time. A commit waits for the disk (tens of
// milliseconds on SQLite when it spans the data file and a year's books), so a job that
// commits each document spends most of its time waiting. While a PagedUnits lives, the
// connection holds one transaction per page, and each document's own transaction (its
// outermost begin/commit/rollback inside the page) becomes a savepoint: a document that
// fails is rolled back alone, the others of the page stay, and the page commits after
// `perPage` documents. Under a crash a page is lost whole and each document stays whole.
//
//   db::PagedUnits paginas(base);
//   for (...) {
//       { db::Transaction tx(base); ...; tx.commit(); }   // one document, or its failure noted
//       paginas.next();
//   }
//   paginas.finish();
//
// Work done in memory at a document's end (Database::whenTransactionEnds) is undone when the
// document rolls back, and otherwise waits for the page. SQLite: a set of books not yet
// attached is attached between documents by committing the page early.

namespace db {

class Database;

class PagedUnits
{
public:
    static constexpr int kPerPage = 250;

    explicit PagedUnits(Database &db, int perPage = kPerPage);
    // Commits the page in progress (its documents are whole); a failure there is lost: call
    // finish() to see it.
    ~PagedUnits();
    PagedUnits(const PagedUnits &) = delete;
    PagedUnits &operator=(const PagedUnits &) = delete;

    // After each document of the batch, written or rolled back: commits the page once it
    // holds perPage documents. Throws when the commit fails (the page's documents are lost).
    void next();
    // Commits the last page and ends the paging. Throws when the commit fails.
    void finish();

    // Whether the database's connection is in a page with no document open (statements run
    // now commit with the page).
    static bool betweenDocuments(Database &db);

private:
    bool alive() const;
    void commitPage(bool again);
    Database &m_db;
    int m_perPage;
    int m_done = 0;
    int m_depth = 0; // the page's transaction depth; 0: not paging
};

} // namespace db
