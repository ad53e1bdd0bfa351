// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 orvel contributors
// orvel-gallery OUTDIR: renders every page of the gallery to PNG files.
// orvel-gallery --mark FILE: writes the brand mark image (256 by 256).
#include "app/gallery.h"
#include "app/screen_galleries.h"
#include "app/shell_gallery.h"
#include "theme/brand_mark.h"
#include "theme/theme_manager.h"
#include "widget_app/widget_gallery.h"

#include <QApplication>
#include <QTextStream>

// Runs in one of two modes, chosen by the arguments: save the brand mark, or build a gallery and
// render its pages. Exit status is 0 on success, 1 when nothing could be written and 2 for a
// command line it does not accept.
int main(int argc, char** argv)
{
    // QApplication picks its platform plugin while it is constructed, so the default must be in
    // the environment before that; a platform the caller has set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTextStream err(stderr);
    QTextStream out(stdout);
    const QStringList args = QApplication::arguments().mid(1);

    if (args.size() == 2 && args.at(0) == QLatin1String("--mark")) {
        if (!orvel::renderBrandMark(256).save(args.at(1))) {
            err << "Could not write " << args.at(1) << Qt::endl;
            return 1;
        }
        return 0;
    }
    // The dash test also catches "--mark" without a file, which would otherwise be taken as an
    // output folder.
    if (args.isEmpty() || args.size() > 2 || args.at(0).startsWith(QLatin1Char('-'))) {
        err << "usage: orvel-gallery OUTDIR [PAGE-PREFIX] | orvel-gallery --mark FILE" << Qt::endl;
        return 2;
    }

    // Declared before the theme manager that is given its address, so it is destroyed after it.
    orvel::FixedColourScheme desktop;
    orvel::ThemeManager themes(&desktop);
    orvel::Gallery gallery;
    orvel::addShellPages(gallery);
    orvel::addScreenPages(gallery);
    orvel::addWidgetPages(gallery);
    // Without a second argument value(1) is an empty string, the same as the default prefix.
    const QStringList files = gallery.render(args.at(0), themes, args.value(1));
    if (files.isEmpty()) {
        err << "Nothing written to " << args.at(0) << Qt::endl;
        return 1;
    }
    for (const QString& file : files)
        out << file << '\n';
    return 0;
}
