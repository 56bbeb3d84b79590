// write_manual_pdf: run by the build to turn a manual written in Markdown (docs/manual.<language>.md)
// into the PDF the help menu and F1 open beside the program.
//
//   write_manual_pdf <manual.md> <output.pdf>
//
// The manuals use plain Markdown only: headings, paragraphs, bullet and numbered lists, tables, code
// spans and code blocks. Qt's Markdown reader lays them out in a text document, which is printed on
// A4 pages with page numbers through Qt's PDF writer. The first level-1 heading becomes the PDF's
// title. The PDF is written beside the output under a temporary name and renamed into place, so a
// build stopped halfway never leaves a torn manual. Exit code 1 with the reason on stderr otherwise.

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>

#include <cstdio>

namespace {

int fail(const QString& reason) {
    std::fprintf(stderr, "write_manual_pdf: %s\n", qPrintable(reason));
    return 1;
}

QString titleOf(const QString& markdown) {
    const QRegularExpression heading(QStringLiteral("^#\\s+(.+?)\\s*$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = heading.match(markdown);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

int main(int argc, char** argv) {
    // Nothing is shown: the fonts come from the font database, which needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 3)
        return fail(QStringLiteral("usage: write_manual_pdf <manual.md> <output.pdf>"));
    const QString inputPath = QString::fromLocal8Bit(argv[1]);
    const QString outputPath = QString::fromLocal8Bit(argv[2]);

    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1: %2").arg(inputPath, input.errorString()));
    const QString markdown = QString::fromUtf8(input.readAll());
    if (markdown.trimmed().isEmpty())
        return fail(QStringLiteral("%1 is empty").arg(inputPath));

    QTextDocument document;
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(10);
    document.setDefaultFont(body);
    document.setDocumentMargin(0);
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);

    const QString partPath = outputPath + QStringLiteral(".part");
    QFile::remove(partPath);
    {
        QPdfWriter writer(partPath);
        writer.setTitle(titleOf(markdown));
        writer.setCreator(QStringLiteral("get Tarvo 5"));
        writer.setResolution(300);
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(20, 18, 20, 18), QPageLayout::Millimeter));
        // An unpaginated document is laid out again on the writer's pages, with their numbers.
        document.print(&writer);
    }
    QFile written(partPath);
    const bool printed = written.open(QIODevice::ReadOnly) && written.read(4).startsWith("%PDF");
    written.close();
    if (!printed) {
        QFile::remove(partPath);
        return fail(QStringLiteral("no PDF could be written to %1").arg(partPath));
    }
    QFile::remove(outputPath);
    if (!QFile::rename(partPath, outputPath))
        return fail(QStringLiteral("cannot write %1").arg(outputPath));
    return 0;
}
