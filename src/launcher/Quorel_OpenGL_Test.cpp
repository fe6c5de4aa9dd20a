/*
 * Probes for a usable OpenGL context: each try builds an offscreen surface and a context for the
 * given screen, or the default one when it is null, makes the context current once and then
 * releases it.
 */
#include "launcher/Quorel_OpenGL_Test.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>

namespace {

bool Try_Once(QScreen* screen)
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    QOffscreenSurface surface(screen);
    surface.setFormat(format);
    surface.create();
    if (!surface.isValid())
        return false;
    QOpenGLContext context;
    context.setFormat(format);
    if (screen)
        context.setScreen(screen);
    if (!context.create() || !context.isValid())
        return false;
    const bool current = context.makeCurrent(&surface);
    if (current)
        context.doneCurrent();
    return current;
}

} // namespace

bool OpenGL_Available(QScreen* screen)
{
    // Offscreen surfaces need a QGuiApplication, so any other application object, or none at all,
    // gives false before the first try.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    bool result = false;
    for (int i = 0; i < 3; ++i)
        result = Try_Once(screen);
    return result;
}
