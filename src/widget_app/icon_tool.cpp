// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// orvel-icon-tool OUTDIR: writes the brand mark as the desktop's icon theme wants it,
// OUTDIR/<N>x<N>/apps/orvel.png for each size and OUTDIR/scalable/apps/orvel.svg.
#include "theme/brand_mark.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

// Takes one folder argument and renders the mark there, first as PNG files in eight sizes and then
// as one SVG. The first step found to fail ends the run and leaves the files already written in
// place. Exit code 2 means wrong arguments and 1 a failed step.
int main(int argc, char** argv)
{
    // Has to be set before QGuiApplication loads its platform plugin. Offscreen lets the tool run
    // without a display; a value already set wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments().mid(1);
    if (args.size() != 1) {
        std::fputs("usage: orvel-icon-tool OUTDIR\n", stderr);
        return 2;
    }
    const QDir out(args.at(0));
    for (const int edge : {16, 24, 32, 48, 64, 128, 256, 512}) {
        const QString dir = QStringLiteral("%1x%1/apps").arg(edge);
        if (!out.mkpath(dir) || !orvel::renderBrandMark(edge).save(out.filePath(dir + QStringLiteral("/orvel.png")))) {
            std::fprintf(stderr, "cannot write the %dx%d icon\n", edge, edge);
            return 1;
        }
    }
    if (!out.mkpath(QStringLiteral("scalable/apps")))
        return 1;
    QSvgGenerator svg;
    svg.setFileName(out.filePath(QStringLiteral("scalable/apps/orvel.svg")));
    svg.setSize(QSize(256, 256));
    svg.setViewBox(QRect(0, 0, 256, 256));
    svg.setTitle(QStringLiteral("orvel"));
    QPainter painter;
    if (!painter.begin(&svg))
        return 1;
    orvel::paintBrandMark(painter, QRectF(0, 0, 256, 256));
    painter.end();
    return 0;
}
