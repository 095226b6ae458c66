#include "app/mainwindow.h"

#include <QDebug>
#include <QMouseEvent>

MainWindow::MainWindow(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::Window);
    setWindowTitle(QStringLiteral("Lumaweave"));
    resize(1200, 800);
    setMinimumSize(1000, 700);
    setObjectName(QStringLiteral("MainWindow"));
    setStyleSheet(QStringLiteral("#MainWindow { background-color: rgb(22, 22, 26); }"));
}

void MainWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && titlePresses_.press(event->pos().x(), event->pos().y())) {
        qDebug() << "sent_Administrator" << titlePresses_.count();
        emit sent_Administrator();
    }
    QWidget::mousePressEvent(event);
}
