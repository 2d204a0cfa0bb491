/*
 * Shows a board state in a window of two team tables, a score line, a list of unreadable lines and
 * a status line. The constructor creates the widgets once and then draws an empty board through
 * the same method that serves later updates. Each update rewrites both tables from the whole
 * state, while the list grows only by the lines handed in with that call. Qt's parent relation
 * owns the widgets, so the stored pointers are for access and are not deleted here.
 */
#include "tools/boardview/board_window.h"

#include <QBrush>
#include <QColor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "records/visible_bytes.h"

namespace {

// The order is the order on screen and has to match the header labels in makeTeamPanel. Columns
// stands last and so gives the number of columns, 6.
enum Column { RowColumn, CourtColumn, NrColumn, NameColumn, FoulsColumn, PointsColumn, Columns };

const QColor boardBlack(16, 16, 16);
const QColor ledAmber(255, 196, 60);
const QColor ledDim(150, 115, 40);
const QColor courtGreen(80, 220, 100);
const QColor lastRowBack(70, 60, 0);
// The list's own limit, apart from the 200 lines that BoardState keeps, as the list is fed from
// newLines and not from that store.
constexpr int keptUndecodable = 500;

// The names after # are object names; a label gets its larger type only if setObjectName gave it
// the matching name.
const QString boardStyle = QStringLiteral(
    "QWidget#board { background: #101010; }"
    "QLabel { color: #ffc43c; }"
    "QLabel#title { font-size: 15pt; font-weight: bold; }"
    "QLabel#fouls { font-size: 13pt; }"
    "QTableWidget { background: #101010; color: #ffc43c; gridline-color: #303030;"
    " font-family: 'DejaVu Sans Mono'; font-size: 11pt; border: 1px solid #303030; }"
    "QHeaderView::section { background: #202020; color: #b0b0b0; border: none; padding: 2px; }"
    "QListWidget { background: #181010; color: #ff8080; font-family: 'DejaVu Sans Mono'; }");

// The caller passes the new item on to a table with setItem, which takes ownership. AlignVCenter
// is added for callers that give only a horizontal alignment, such as the name column.
QTableWidgetItem* cell(const QString& text, Qt::Alignment alignment = Qt::AlignCenter) {
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    return item;
}

} // namespace

BoardWindow::BoardWindow(const QString& source, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("board"));
    setWindowTitle(QStringLiteral("Virtuelle Anzeigetafel"));
    setStyleSheet(boardStyle);
    auto* layout = new QVBoxLayout(this);
    score_ = new QLabel(this);
    score_->setObjectName(QStringLiteral("title"));
    score_->setAlignment(Qt::AlignCenter);
    layout->addWidget(score_);
    auto* teams = new QHBoxLayout;
    teams->setSpacing(20);
    teams->addWidget(makeTeamPanel(QStringLiteral("HEIM"), home_));
    teams->addWidget(makeTeamPanel(QStringLiteral("GAST"), guest_));
    layout->addLayout(teams);
    layout->addWidget(new QLabel(QStringLiteral("Unlesbare Zeilen:"), this));
    undecodable_ = new QListWidget(this);
    undecodable_->setMaximumHeight(70);
    layout->addWidget(undecodable_);
    status_ = new QLabel(QStringLiteral("Anschluss: %1").arg(source), this);
    layout->addWidget(status_);
    // Must come last, as showBoard uses the score, table, list and status widgets created above.
    showBoard(BoardState(), {});
}

// Fills panel with the two widgets that later updates write to; the title label never changes and
// is not kept.
QWidget* BoardWindow::makeTeamPanel(const QString& title, TeamPanel& panel) {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* header = new QHBoxLayout;
    auto* name = new QLabel(title, box);
    name->setObjectName(QStringLiteral("title"));
    panel.fouls = new QLabel(box);
    panel.fouls->setObjectName(QStringLiteral("fouls"));
    header->addWidget(name);
    header->addStretch();
    header->addWidget(panel.fouls);
    layout->addLayout(header);
    panel.rows = new QTableWidget(BoardState::rowsPerTeam, Columns, box);
    panel.rows->setHorizontalHeaderLabels({QStringLiteral("Zl"), QString(), QStringLiteral("Nr"),
                                           QStringLiteral("Name"), QStringLiteral("F"),
                                           QStringLiteral("Pkt")});
    panel.rows->verticalHeader()->hide();
    panel.rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panel.rows->setSelectionMode(QAbstractItemView::NoSelection);
    panel.rows->setFocusPolicy(Qt::NoFocus);
    panel.rows->verticalHeader()->setDefaultSectionSize(24);
    panel.rows->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Has to follow the call for all columns, which would otherwise undo the stretch: the name
    // column takes the width the others leave.
    panel.rows->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    panel.rows->setMinimumWidth(300);
    // Room for 14 rows of 24 pixels and 30 more for the header and frame, 366 in all; a longer
    // board scrolls.
    panel.rows->setMinimumHeight(24 * BoardState::rowsPerTeam + 30);
    layout->addWidget(panel.rows);
    return box;
}

void BoardWindow::fillTeam(const BoardState& board, BoardSide team, TeamPanel& panel) {
    const TeamBoard& side = board.team(team);
    panel.fouls->setText(
        QStringLiteral("Teamfouls %1")
            .arg(side.teamFouls ? QString::number(*side.teamFouls) : QStringLiteral("-")));
    // Follows the state, which may have grown beyond 14 rows, so that every row filled below
    // exists in the table. setItem deletes the item it replaces, so repeated updates do not pile
    // up cells.
    panel.rows->setRowCount(static_cast<int>(side.rows.size()));
    for (int index = 0; index < static_cast<int>(side.rows.size()); ++index) {
        const BoardRow& row = side.rows[index];
        const bool last = board.lastUpdated() == BoardRowRef{team, index};
        panel.rows->setItem(index, RowColumn, cell(QString::number(index)));
        panel.rows->setItem(index, CourtColumn,
                            cell(row.onCourt ? QStringLiteral("●") : QString()));
        panel.rows->setItem(index, NrColumn, cell(row.nr));
        panel.rows->setItem(
            index, NameColumn,
            cell(row.name.trimmed() + (row.ambiguous ? QStringLiteral(" ?") : QString()),
                 Qt::AlignLeft));
        // A row no line has addressed stays blank here, so it differs from a player with 0 fouls
        // and 0 points.
        panel.rows->setItem(index, FoulsColumn,
                            cell(row.written ? QString::number(row.fouls) : QString()));
        panel.rows->setItem(index, PointsColumn,
                            cell(row.written ? QString::number(row.points) : QString()));
        for (int column = 0; column < Columns; ++column) {
            QTableWidgetItem* item = panel.rows->item(index, column);
            // The court mark is green in any row; the other cells are bright for players on court
            // and dim for the bench.
            item->setForeground(column == CourtColumn ? courtGreen
                                : row.onCourt         ? ledAmber
                                                      : ledDim);
            item->setBackground(last ? lastRowBack : boardBlack);
        }
    }
}

void BoardWindow::showBoard(const BoardState& board, const std::vector<BoardLine>& newLines) {
    fillTeam(board, BoardSide::Home, home_);
    fillTeam(board, BoardSide::Guest, guest_);
    const auto score = board.score();
    score_->setText(score ? QStringLiteral("%1 : %2").arg(score->home).arg(score->guest)
                          : QStringLiteral("Anzeigetafel"));
    // Only the new lines are looked at, so passing the same line twice would list it twice.
    for (const BoardLine& line : newLines) {
        if (const auto* bad = std::get_if<UndecodableLine>(&line)) {
            undecodable_->addItem(
                QStringLiteral("%1  (%2)").arg(visibleBytes(bad->bytes), bad->reason));
        }
    }
    // takeItem hands the oldest entry over to the caller, which therefore has to delete it.
    while (undecodable_->count() > keptUndecodable)
        delete undecodable_->takeItem(0);
    undecodable_->scrollToBottom();
    // The first section is the connection text from the constructor; cutting there drops the old
    // counts. "Anschluss: COM3 · 12 Zeilen empfangen, 1 unlesbar" becomes "Anschluss: COM3" again
    // before the new counts are added.
    status_->setText(status_->text().section(QStringLiteral(" · "), 0, 0) +
                     QStringLiteral(" · %1 Zeilen empfangen, %2 unlesbar")
                         .arg(board.linesApplied())
                         .arg(board.undecodableCount()));
}
