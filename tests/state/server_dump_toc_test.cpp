// The table of contents a server book's archive may have: the book's own objects only,
// whatever else is named in it.
#include <gtest/gtest.h>

#include <QStringList>

#include "data/pg_schema.h"
#include "state/server_dump_toc.h"

namespace server_dump = kalvora::state::server_dump;
namespace pg_schema = kalvora::data::pg_schema;

namespace {

// The list pg_restore gives for an archive of a prepared book, built from the book's own names.
QStringList bookList() {
  const pg_schema::ObjectNames names = pg_schema::objectNames();
  QStringList lines = {";", "; Archive created at 2026-12-15 10:30:00 UTC", ";     dbname: shop", ";",
                       "; Selected TOC Entries:", ";"};
  int id = 200;
  const auto add = [&](const QString& entry) { lines << QStringLiteral("%1; 1259 %2 %3 kalvora").arg(id).arg(16000 + id).arg(entry), ++id; };
  for (const QString& f : names.functions) add(QStringLiteral("FUNCTION public %1(text, text)").arg(f));
  for (const QString& t : names.tables) add(QStringLiteral("TABLE public %1").arg(t));
  for (const QString& s : names.sequences) add(QStringLiteral("SEQUENCE public %1").arg(s));
  for (const QString& t : names.tables) add(QStringLiteral("TABLE DATA public %1").arg(t));
  for (const QString& s : names.sequences) add(QStringLiteral("SEQUENCE SET public %1").arg(s));
  add(QStringLiteral("CONSTRAINT public users users_pkey"));
  add(QStringLiteral("CONSTRAINT public users users_username_key"));
  for (const QString& i : names.indexes) add(QStringLiteral("INDEX public %1").arg(i));
  return lines;
}

std::optional<QString> problemWith(const QStringList& lines) {
  const QString list = lines.join('\n') + '\n';
  const std::optional<QString> schema = server_dump::bookSchema(list);
  if (!schema) return QStringLiteral("no book");
  return server_dump::tocProblem(list, *schema, pg_schema::objectNames());
}

TEST(ServerDumpTocTest, OnlyTheBooksOwnObjectsPass) {
  ASSERT_EQ(problemWith(bookList()), std::nullopt);
  struct Case {
    const char* entry;       // one more line of the list
    const char* kind;        // the kind the refusal names, empty when the entry passes
    const char* name;        // the name it names
  };
  const Case cases[] = {
      // Privileges are never applied; the book's own schema is never made from the archive.
      {"ACL public TABLE products postgres", "", ""},
      {"SCHEMA - public kalvora", "", ""},
      {"STATISTICS DATA public products", "", ""},
      {"TABLE public extra_notes", "جدول", "extra_notes"},
      {"TABLE public products_old", "جدول", "products_old"},
      {"TABLE accounts products", "جدول", "accounts products"},  // the same name in another schema
      {"VIEW public sales_view", "نمای", "sales_view"},
      {"MATERIALIZED VIEW public sales_totals", "نمای ذخیره‌شده‌ی", "sales_totals"},
      {"FUNCTION public helper()", "تابع", "helper()"},
      {"FUNCTION public instrument(text)", "تابع", "instrument(text)"},
      {"PROCEDURE public instr(text, text)", "روال", "instr(text, text)"},
      {"EXTENSION - pg_trgm", "افزونه‌ی", "pg_trgm"},
      {"SCHEMA - accounts", "اسکیمای", "accounts"},
      {"RULE public products keep_products", "قاعده‌ی", "products keep_products"},
      {"TRIGGER public products audit_products", "تریگر", "products audit_products"},
      {"EVENT TRIGGER - audit_ddl", "تریگر رویداد", "audit_ddl"},
      {"FK CONSTRAINT public invoice_items invoice_items_invoice_id_fkey", "کلید خارجی",
       "invoice_items invoice_items_invoice_id_fkey"},
      {"CONSTRAINT public products products_name_check", "قید", "products products_name_check"},
      {"DEFAULT public products id", "شیء", "DEFAULT products id"},
      {"COMMENT public TABLE products", "شیء", "COMMENT TABLE products"},
      {"PUBLICATION - all_rows", "شیء", "PUBLICATION all_rows"},
      // A second object listed under a name of the book's.
      {"TABLE public users", "جدول", "users"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    QStringList lines = bookList();
    lines << QStringLiteral("9999; 1259 99999 %1 kalvora").arg(QString::fromUtf8(c.entry));
    const std::optional<QString> problem = problemWith(lines);
    if (!*c.kind) {
      EXPECT_EQ(problem, std::nullopt);
      continue;
    }
    ASSERT_TRUE(problem.has_value());
    EXPECT_TRUE(problem->startsWith(QStringLiteral("فایل بکاپ %1 «").arg(QString::fromUtf8(c.kind)))) << problem->toStdString();
    EXPECT_TRUE(problem->contains(QString::fromUtf8(c.name))) << problem->toStdString();
    EXPECT_FALSE(problem->contains("kalvora")) << "the owner is not part of the name";
  }
}

TEST(ServerDumpTocTest, AnArchiveWithoutABookOrWithoutATablesRowsIsRefused) {
  // No version table: no book in it at all.
  QStringList lines = bookList();
  lines.removeIf([](const QString& l) { return l.contains(QLatin1String(" kalvora_schema_version ")); });
  EXPECT_EQ(problemWith(lines), QStringLiteral("no book"));
  // A table without its rows.
  lines = bookList();
  lines.removeIf([](const QString& l) { return l.contains(QLatin1String("TABLE DATA public invoices ")); });
  EXPECT_EQ(problemWith(lines), QStringLiteral("جدول «invoices» در فایل بکاپ نیست."));
  // A line that is no entry at all.
  lines = bookList();
  lines << "DROP TABLE users;";
  EXPECT_EQ(problemWith(lines), QStringLiteral("فایل بکاپ آسیب دیده است و قابل بازیابی نیست."));
  // The book in a schema of another name (with a space in it) is found and held to it.
  lines = bookList();
  for (QString& l : lines) l.replace(QLatin1String(" public "), QLatin1String(" shop books "));
  const QString list = lines.join('\n');
  EXPECT_EQ(server_dump::bookSchema(list), QStringLiteral("shop books"));
  EXPECT_EQ(server_dump::tocProblem(list, "shop books", pg_schema::objectNames()), std::nullopt);
}

}  // namespace
