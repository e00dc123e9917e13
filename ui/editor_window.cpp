// SPDX-License-Identifier: MIT
// SPDX-FileCopyrightText: 2026 Vorantic, Inc.
#include "ui/editor_window.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QSessionManager>
#include <QShortcut>

#include "ui/anchoring.h"
#include "ui/cell_colours.h"
#include "ui/cell_readout.h"
#include "ui/design_scale.h"
#include "ui_editor_window.h"

namespace quelbix {

EditorWindow::EditorWindow(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::EditorWindow>()) {
  ui_->setupUi(this);
  paintLegend();
  // Taken straight after setupUi, while the controls still have their designed places and fonts,
  // so that later scaling starts from the design and not from an already scaled layout.
  RecordDesignGeometry(this);
  RecordDesignFonts(this);
  // size() is still the design size here. The callback is how a scale chosen by the fit reaches
  // the fonts, the grid and the layout.
  fit_ = new WorkAreaFit(this, size(), [this](double scale) { applyDesignScale(scale); });
  ui_->byteGrid->setModel(&model_);
  save_shortcut_ = new QShortcut(QKeySequence::Save, this);

  // Selecting and hovering share one readout, so it names the cell of whichever signal came last.
  connect(ui_->byteGrid, &ByteGrid::cellSelected, this, &EditorWindow::showReadout);
  connect(ui_->byteGrid, &ByteGrid::cellHovered, this, &EditorWindow::showReadout);
  connect(ui_->defaultsButton, &QPushButton::clicked, this, &EditorWindow::restoreDefaults);
  connect(ui_->revertButton, &QPushButton::clicked, &model_, &AllowedSetModel::revert);
  connect(ui_->saveButton, &QPushButton::clicked, this, &EditorWindow::saveChanges);
  connect(save_shortcut_, &QShortcut::activated, this, &EditorWindow::saveChanges);
  connect(&model_, &AllowedSetModel::modifiedChanged, this, &QWidget::setWindowModified);
  connect(ui_->closeButton, &QPushButton::clicked, this, &QWidget::close);
  connect(ui_->websiteLink, &LinkLabel::clicked, this, &EditorWindow::openWebsite);
  connect(qGuiApp, &QGuiApplication::commitDataRequest, this, &EditorWindow::commitSessionData);

  ui_->byteGrid->setFocus();
}

// Defined here because the header only forward-declares Ui::EditorWindow, and unique_ptr needs the
// complete type to delete it.
EditorWindow::~EditorWindow() = default;

// The legend boxes in the cells' own colours.
void EditorWindow::paintLegend() {
  const auto paint = [](QWidget* legend, const QColor& colour) {
    QPalette palette = legend->palette();
    palette.setColor(QPalette::Window, colour);
    legend->setPalette(palette);
  };
  paint(ui_->allowedLegend, AllowedColour());
  paint(ui_->notAllowedLegend, NotAllowedColour());
}

void EditorWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Anchors at the last scale applied, which is 1.0 until applyDesignScale first runs.
  ApplyAnchoring(this, design_scale_);
  placeReadoutUnderGrid();
}

void EditorWindow::applyDesignScale(double scale) {
  // Stored before the other steps, so a resizeEvent they cause already lays out at the new scale.
  design_scale_ = scale;
  ScaleDesignFonts(this, scale);
  ui_->byteGrid->setDesignScale(scale);
  ApplyAnchoring(this, scale);
  placeReadoutUnderGrid();
}

// Takes only x from the grid and keeps the label's own y: with the grid at x 12, a label at (40,
// 300) goes to (12, 300). It must run after ApplyAnchoring, which may place both anew.
void EditorWindow::placeReadoutUnderGrid() { ui_->readoutLabel->move(ui_->byteGrid->x(), ui_->readoutLabel->y()); }

void EditorWindow::showEvent(QShowEvent* event) {
  // Spontaneous show events come from the window system, for example on restoring a minimised
  // window. Neither those nor a later show() may fit the window again, as that could undo a place
  // the user chose.
  if (!shown_before_ && !event->spontaneous()) {
    shown_before_ = true;
    fit_->fitBeforeFirstShow();
  }
  QWidget::showEvent(event);
}

// Escape without Shift, Ctrl or Alt presses Close; the instruction texts keep it.
void EditorWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    // click() does nothing on a disabled button, so Escape is swallowed without effect while a
    // save has the commands off.
    ui_->closeButton->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

// Off the cells (the margin a fractional scale leaves, or outside while the
// button is held) nothing is reported, so the readout keeps the last cell.
void EditorWindow::showReadout(int column, int row) { ui_->readoutLabel->setText(CellReadout(row, column)); }

}  // namespace quelbix
