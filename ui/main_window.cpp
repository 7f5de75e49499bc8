#include "ui/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <QKeyEvent>
#include <QLayout>
#include <QMenuBar>
#include <QTimer>
#include <cstring>

#include "core/headless.h"
#include "solver/plan_file.h"
#include "stage/chosen_file.h"
#include "stage/stage_loader.h"
#include "ui/dialogs/byte_paths.h"
#include "ui/dialogs/dialogs.h"
#include "ui/game_timer.h"
#include "ui/key_codes.h"
#include "ui/menu_keys.h"
#include "ui/model_play.h"
#include "ui/playfield_widget.h"
#include "ui/sprite_images.h"
#include "ui/follower_notifier.h"


namespace tovarin::ui {

namespace {

QString FromUtf8(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// The title bar treats "[*]" as the modified-document marker; doubled, it shows as written.
QString LiteralWindowTitle(const QString& caption) {
  QString title = caption;
  title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
  return title;
}

// The application's colours with every role set, so the window's white does not
// reach a widget that carries it.
QPalette DesktopPalette() {
  const QPalette app = QApplication::palette();
  QPalette own;
  for (int g = 0; g < QPalette::NColorGroups; ++g)
    for (int r = 0; r < QPalette::NColorRoles; ++r) {
      const auto group = QPalette::ColorGroup(g);
      const auto role = QPalette::ColorRole(r);
      own.setBrush(group, role, app.brush(group, role));
    }
  return own;
}

constexpr int kWarningStyle = 48;  // OK button, warning icon

// Replays are plan files; the name says so, though any name is read.
const QString kReplayFilter = QStringLiteral("リプレイ (*.plan);;すべてのファイル (*)");

// A stage's bytes read as the stage tool reads them: on a game fresh from its Load event.
std::optional<GameState> FreshlyLoaded(const StageFileContents& read) {
  Headless io;
  Game game(io.playfield, io.window);
  game.Load();
  if (ReadStageFile(read, game.state())) return std::nullopt;
  return game.state();
}

QString PlanReadFaultText(const solver::PlanReadFault& f) {
  using Kind = solver::PlanReadFault::Kind;
  switch (f.kind) {
    case Kind::NotRegular: return QStringLiteral("通常のファイルではありません");
    case Kind::TooLarge: return QStringLiteral("リプレイとしては大きすぎます");
    case Kind::Open:
    case Kind::Read: break;
  }
  return QString::fromLocal8Bit(std::strerror(f.error));
}

bool IsGameKey(int qtKey) { return qtKey == Qt::Key_Left || qtKey == Qt::Key_Right || qtKey == Qt::Key_Space; }

}  // namespace

DialogHooks DialogHooks::Real() {
  DialogHooks hooks;
  hooks.messageBox = [](QWidget* parent, const QString& text, int style, const QString& details) {
    return ShowMessageBox(parent, text, style, details);
  };
  hooks.showResults = [](QWidget* parent, const ResultsTexts& texts) { ShowResultsDialog(parent, texts); };
  hooks.showAbout = [](QWidget* parent) { ShowAboutBox(parent); };
  hooks.showHelp = [](QWidget* parent, const QString& file) { ShowHelp(parent, file); };
  hooks.makeChooser = [](QWidget* parent, const QString& dir) { return MakeStageChooser(parent, dir); };
  hooks.choosePlanToSave = [](QWidget* parent, const QString& suggested) {
    return QFileDialog::getSaveFileName(parent, QStringLiteral("リプレイを保存"), suggested, kReplayFilter);
  };
  hooks.choosePlanToOpen = [](QWidget* parent, const QString& folder) {
    return QFileDialog::getOpenFileName(parent, QStringLiteral("リプレイを再生"), folder, kReplayFilter);
  };
  return hooks;
}

MainWindow::MainWindow(DialogHooks dialogs, QWidget* parent)
    : QMainWindow(parent), game_(surface_, *this), dialogs_(std::move(dialogs)) {
  game_.AddListener(cues_);
  const DialogHooks real = DialogHooks::Real();
  if (!dialogs_.messageBox) dialogs_.messageBox = real.messageBox;
  if (!dialogs_.showResults) dialogs_.showResults = real.showResults;
  if (!dialogs_.showAbout) dialogs_.showAbout = real.showAbout;
  if (!dialogs_.showHelp) dialogs_.showHelp = real.showHelp;
  if (!dialogs_.makeChooser) dialogs_.makeChooser = real.makeChooser;
  if (!dialogs_.choosePlanToSave) dialogs_.choosePlanToSave = real.choosePlanToSave;
  if (!dialogs_.choosePlanToOpen) dialogs_.choosePlanToOpen = real.choosePlanToOpen;
  game_.AddListener(recorder_);

  setObjectName(QStringLiteral("Form1"));
  // Fixed frame with system menu, minimise and close, but no maximise.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  SetCaption(kAppTitle);
  setWindowIcon(NightSkyIcon());
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  playfield_ = new PlayfieldWidget(surface_, this);
  setCentralWidget(playfield_);
  buildMenus();
  layout()->setSizeConstraint(QLayout::SetFixedSize);
  move(120, 63);
  playfield_->setFocus();

  watch_ = new FollowerNotifier(this);
  connect(watch_, &FollowerNotifier::saved, this, &MainWindow::onStageSaved);
  watchWait_ = new QTimer(this);
  watchWait_->setSingleShot(true);
  watchWait_->setInterval(100);
  connect(watchWait_, &QTimer::timeout, this, &MainWindow::takeWaitingSave);

  timer1_ = new GameTimer(this);
  connect(timer1_, &GameTimer::tick, this, &MainWindow::onTimer1Tick);

  // The sounds (and the sound system behind them) are made ready once the first frame
  // is on screen, so they do not hold up the window; a sound played before then is
  // made ready on the spot.
  sound_.Preload(kShotSound);
  sound_.Preload(kHitSound);
  connect(playfield_, &PlayfieldWidget::firstFrameShown, this, [this] { sound_.PrepareWaiting(); });

  // Key preview: the window sees the game's keys before any control on it.
  qApp->installEventFilter(this);
}

MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  timer1_->stop();
  // The surface is a member and dies before the base class deletes the child
  // widgets; the widget that shows it goes first.
  delete playfield_;
}

void MainWindow::buildMenus() {
  QMenuBar* bar = menuBar();
  // Only the playfield is white: the menu bar keeps the desktop's menu colours.
  bar->setPalette(DesktopPalette());
  QMenu* file = bar->addMenu(QStringLiteral("ファイル(&F)"));
  file->setObjectName(QStringLiteral("mnuL1_0"));
  QAction* open = file->addAction(QStringLiteral("ファイルを開く(&O)"), this, &MainWindow::onOpen);
  open->setObjectName(QStringLiteral("mnuOpen"));
  open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  reloadItem_ = file->addAction(QStringLiteral("再読み込み(&R)"), this, &MainWindow::onReload);
  reloadItem_->setObjectName(QStringLiteral("mnuReload"));
  reloadItem_->setShortcut(QKeySequence(Qt::Key_F5));
  reloadItem_->setEnabled(false);  // until a stage has loaded
  watchItem_ = file->addAction(QStringLiteral("ファイルの変更を監視(&W)"));
  watchItem_->setObjectName(QStringLiteral("mnuWatch"));
  watchItem_->setCheckable(true);
  connect(watchItem_, &QAction::toggled, this, [this](bool on) {
    if (on && !chosen_.isEmpty())
      watch_->Follow(chosen_, chosenRead_);
    else if (!on)
      watch_->Stop();
  });
  // Replays: the play of the stage in play, once ended, saved only when asked.
  saveReplayItem_ = file->addAction(QStringLiteral("リプレイを保存(&S)…"), this, &MainWindow::onSaveReplay);
  saveReplayItem_->setObjectName(QStringLiteral("mnuSaveReplay"));
  saveReplayItem_->setEnabled(false);  // until a play has ended
  connect(file, &QMenu::aboutToShow, this, [this] { saveReplayItem_->setEnabled(recorder_.ended().has_value()); });
  QAction* playReplay = file->addAction(QStringLiteral("リプレイを再生(&P)…"), this, &MainWindow::onPlayReplay);
  playReplay->setObjectName(QStringLiteral("mnuPlayReplay"));
  // The speed of a plan's play; the items act only while one plays.
  speedMenu_ = file->addMenu(QStringLiteral("再生速度(&V)"));
  speedMenu_->menuAction()->setObjectName(QStringLiteral("mnuSpeed"));
  speedItems_ = new QActionGroup(this);
  const struct {
    const char* name;
    const char* text;
    int speed;
    Qt::Key key;
  } speeds[] = {{"mnuSpeed1", "×1(&1)", 1, Qt::Key_1}, {"mnuSpeed2", "×2(&2)", 2, Qt::Key_2}, {"mnuSpeed4", "×4(&4)", 4, Qt::Key_4}};
  for (const auto& s : speeds) {
    QAction* item = speedMenu_->addAction(QString::fromUtf8(s.text));
    item->setObjectName(QString::fromLatin1(s.name));
    item->setShortcut(QKeySequence(s.key));
    item->setCheckable(true);
    item->setChecked(s.speed == 1);
    item->setActionGroup(speedItems_);
    connect(item, &QAction::triggered, this, [this, speed = s.speed] { setPlaySpeed(speed); });
  }
  pauseItem_ = speedMenu_->addAction(QStringLiteral("一時停止(&P)"));
  pauseItem_->setObjectName(QStringLiteral("mnuPause"));
  pauseItem_->setShortcut(QKeySequence(Qt::Key_P));
  pauseItem_->setCheckable(true);
  connect(pauseItem_, &QAction::triggered, this, [this](bool on) { setPlayPaused(on); });
  speedMenu_->setEnabled(false);  // until a plan plays
  QAction* quit = file->addAction(QStringLiteral("終了(&Q)"), this, &MainWindow::onQuit);
  quit->setObjectName(QStringLiteral("mnuQuit"));
  quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

  QMenu* help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
  help->setObjectName(QStringLiteral("mnuL1_1"));
  QAction* helpItem = help->addAction(QStringLiteral("ヘルプ(&H)"), this, &MainWindow::onHelp);
  helpItem->setObjectName(QStringLiteral("mnuHelp"));
  helpItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
  modelItem_ = help->addAction(QStringLiteral("お手本を見る(&M)"), this, &MainWindow::onModelPlay);
  modelItem_->setObjectName(QStringLiteral("mnuModel"));
  modelItem_->setEnabled(false);  // until a stage has loaded
  QAction* about = help->addAction(QStringLiteral("このソフトについて(&A)"), this, &MainWindow::onAbout);
  about->setObjectName(QStringLiteral("mnuAbout"));
  about->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
}

void MainWindow::Load() {
  show();
  game_.Load();
  playfield_->commitChanges();
  // Said once; the playfield then paints nothing rather than failing on every tick.
  if (!playfield_->screenCanShow()) {
    const QString text = QStringLiteral("この画面の色数ではプレイフィールドを表示できません。16 ビット以上の色数で表示してください。");
    qWarning("%s", qUtf8Printable(text));  // the box itself may not show on such a screen
    dialogs_.messageBox(this, text, mb::OkOnly, {});
  }
}

void MainWindow::SetCaption(const std::string& caption) {
  caption_ = FromUtf8(caption);
  setWindowTitle(LiteralWindowTitle(caption_));
}

int MainWindow::MessageBox(const std::string& text, int style, const std::string& details) {
  ++modalDepth_;
  const int answer = dialogs_.messageBox(this, FromUtf8(text), style, FromUtf8(details));
  --modalDepth_;
  return answer;
}

void MainWindow::ShowResults(const ResultsTexts& texts) {
  ++modalDepth_;
  dialogs_.showResults(this, texts);
  --modalDepth_;
}

void MainWindow::onTimer1Tick() {
  // During a plan's play a period runs as many ticks as the speed says, each exactly as
  // at x1: the speed changes when ticks come, never what one does.
  const int ticks = planPlaying() ? playSpeed() : 1;
  for (int i = 0; i < ticks; ++i) runTick();
  // A play that ended inside a tick is let go once no tick of it is on the stack.
  if (tickDepth_ == 0 && player_ && player_->finished()) endPlan();
  // Everything the ticks painted goes to the screen as one region.
  playfield_->commitChanges();
}

void MainWindow::runTick() {
  ++tickDepth_;
  if (!(player_ && player_->Step(game_))) game_.Tick();
  --tickDepth_;
}

bool MainWindow::playPlan(const PlanHolds& plan, PlanPlayOrigin origin) {
  if (!inPlay_) return false;
  if (player_) {
    player_->Stop(game_);
    if (tickDepth_ == 0) endPlan();
  }
  // As the stage tool starts a stage: a game fresh from its Load event, a fresh playfield.
  GameState fresh;
  game_.state() = fresh;
  game_.statics() = TickStatics{};
  game_.Load();
  surface_.SetBarrelEnd(float(PlayfieldSurface::kBarrelStartEnd.x()), float(PlayfieldSurface::kBarrelStartEnd.y()));
  surface_.SetAmmoLabel("残り弾：");
  surface_.RepaintArea(QRect(0, 0, PlayfieldSurface::kSize, PlayfieldSurface::kSize));
  if (LoadStage(game_, *inPlay_)) return false;  // the bytes loaded before, and load the same now
  player_ = std::make_unique<PlanPlayer>(plan, origin);
  speed_ = 1;
  paused_ = false;
  showPlaySpeed();
  speedMenu_->setEnabled(true);
  playfield_->commitChanges();
  return true;
}

void MainWindow::stopPlan() {
  if (!planPlaying()) return;
  player_->Stop(game_);
  if (tickDepth_ == 0) endPlan();
  // Ready to play: the stage starts again, under the ordinary rules.
  if (inPlay_) LoadStage(game_, *inPlay_);
  playfield_->commitChanges();
}

void MainWindow::endPlan() {
  if (!player_) return;
  const PlanPlayOrigin origin = player_->origin();
  player_.reset();
  speed_ = 1;
  paused_ = false;
  showPlaySpeed();
  speedMenu_->setEnabled(false);
  emit planPlayEnded(origin);
}

int MainWindow::playSpeed() const { return paused_ ? 0 : speed_; }

void MainWindow::setPlaySpeed(int ticksPerPeriod) {
  if (ticksPerPeriod != 1 && ticksPerPeriod != 2 && ticksPerPeriod != 4) return;
  speed_ = ticksPerPeriod;
  paused_ = false;
  showPlaySpeed();
}

void MainWindow::setPlayPaused(bool paused) {
  paused_ = paused;
  showPlaySpeed();
}

void MainWindow::showPlaySpeed() {
  for (QAction* item : speedItems_->actions())
    item->setChecked(item->objectName() == QStringLiteral("mnuSpeed%1").arg(speed_));
  pauseItem_->setChecked(paused_);
}

void MainWindow::onOpen() {
  // The chooser exists only while it is shown.
  std::unique_ptr<StageChooser> chooser = dialogs_.makeChooser(this, QCoreApplication::applicationDirPath());
  StageFileContents read;
  const bool loaded = OpenStage(game_, *this, *chooser, tags_, &read);
  afterOpen(loaded, read);
  playfield_->commitChanges();
}

void MainWindow::OpenChosenFile(const QByteArray& path) {
  ChosenFile chosen(chooser::CleanPath(path).toStdString());
  StageFileContents read;
  const bool loaded = OpenStage(game_, *this, chosen, tags_, &read);
  afterOpen(loaded, read);
}

void MainWindow::SetWatching(bool on) { watchItem_->setChecked(on); }

void MainWindow::afterOpen(bool loaded, const StageFileContents& read) {
  if (tags_.openTag != "C") return;  // cancelled
  chosen_ = QByteArray::fromStdString(tags_.pathTag);
  chosenRead_ = read;
  if (loaded) {
    // A stage loaded by the player ends a plan's play; it is played by hand now.
    if (player_) {
      player_->Stop(game_);
      if (tickDepth_ == 0) endPlan();
    }
    inPlay_ = read;
    loaded_ = chosen_;
    reloadItem_->setEnabled(true);
    modelItem_->setEnabled(true);
  }
  if (!watchItem_->isChecked()) return;
  // What was read is the version seen, loaded or refused: a refused one gave its message.
  if (watch_->path() != chosen_)
    watch_->Follow(chosen_, read);
  else if (watch_->follower().seen() != read)
    watch_->TakeAsSeen(read);
}

void MainWindow::onReload() {
  if (loaded_.isEmpty()) return;
  // As if the same file were chosen again and OK pressed.
  ChosenFile chosen(loaded_.toStdString());
  StageFileContents read;
  const bool loaded = OpenStage(game_, *this, chosen, tags_, &read);
  afterOpen(loaded, read);
  playfield_->commitChanges();
}

void MainWindow::onModelPlay() {
  if (!inPlay_) return;
  // The search solves exactly what the play starts from: the bytes of the stage in play.
  const StageFileContents stage = *inPlay_;
  const std::optional<ModelAnswer> found = FindModelPlan(this, *this, stage);
  // A stage loaded meanwhile is not the one solved.
  if (!found || !inPlay_ || *inPlay_ != stage) return;
  if (playPlan(PlanHolds{found->holds, found->ticks}, PlanPlayOrigin::Model)) model_ = found;
}

void MainWindow::onStageSaved() {
  waitingSave_ = watch_->lastSaved();
  takeWaitingSave();
}

void MainWindow::takeWaitingSave() {
  if (!waitingSave_) return;
  // A save that comes while a message or dialog is open waits for it to close: the game
  // may be waiting inside it (a clear, a loss, a refused file).
  if (modalDepth_ > 0 || QApplication::activeModalWidget() != nullptr) {
    watchWait_->start();
    return;
  }
  const FileFollower::Saved saved = std::move(*waitingSave_);
  waitingSave_.reset();
  if (!watch_->following()) return;
  // Exactly the bytes the follower read are loaded, and remembered as seen.
  const auto failure = LoadStage(game_, saved.contents);
  tags_.pathTag = watch_->path().toStdString();
  tags_.openTag = "C";
  if (!failure) {
    afterOpen(true, saved.contents);
    playfield_->commitChanges();
    return;
  }
  // Refused: perhaps caught half-written. Once it has stayed that way for a moment the
  // follower hands it over again, and only then does it give its message, once.
  if (!saved.again) {
    watch_->Recheck();
    return;
  }
  MessageBox(failure->message, mb::OkOnly, failure->DetailsJapanese());
  afterOpen(false, saved.contents);
  playfield_->commitChanges();
}

void MainWindow::onSaveReplay() {
  const std::optional<solver::RecordedPlay>& play = recorder_.ended();
  if (!play || !inPlay_) return;
  const std::optional<GameState> loaded = FreshlyLoaded(*inPlay_);
  // Saved only what plays back the same: a play that began on what an earlier stage
  // left (bullets in flight, the barrel turned, the gun not yet ready) may not.
  if (!loaded || !solver::ReplaysTheSame(*play, *loaded)) {
    MessageBox("このプレイは前のステージの弾や砲台の向きを引き継いで始まったため、リプレイとして保存できません。"
               "リプレイを再生してから遊ぶか、ゲームを起動し直してから遊んでください。",
               kWarningStyle);
    return;
  }
  const QFileInfo stage(QString::fromLocal8Bit(loaded_));
  ++modalDepth_;
  const QString path = dialogs_.choosePlanToSave(this, stage.dir().filePath(stage.completeBaseName() + QStringLiteral(".plan")));
  --modalDepth_;
  if (path.isEmpty()) return;
  const solver::Plan plan{play->holds, play->ticks, stage.fileName().toStdString(), solver::StageSum(inPlay_->bytes)};
  const std::string comment = "tovarin replay (" + std::string(play->cleared ? "cleared" : "lost") + " on tick " +
                              std::to_string(play->ticks) + ", " + std::to_string(play->shotsFired) + " shots)";
  const std::string text = solver::PlanText(plan, comment);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), qint64(text.size())) != qint64(text.size()) ||
      !file.commit()) {
    MessageBox(QStringLiteral("リプレイを保存できません：%1\n%2").arg(path, file.errorString()).toStdString(),
               kWarningStyle);
  }
}

void MainWindow::onPlayReplay() {
  const QString folder = loaded_.isEmpty() ? QDir::currentPath() : QFileInfo(QString::fromLocal8Bit(loaded_)).path();
  ++modalDepth_;
  const QString path = dialogs_.choosePlanToOpen(this, folder);
  --modalDepth_;
  if (!path.isEmpty()) PlayReplayFile(path.toLocal8Bit());
}

bool MainWindow::PlayReplayFile(const QByteArray& planPath, const QByteArray& stagePath) {
  const QString shownPlan = QString::fromLocal8Bit(planPath);
  std::vector<solver::PlanWords> lines;
  if (const auto fault = solver::ReadPlanWords(planPath.toStdString(), lines)) {
    MessageBox(QStringLiteral("リプレイを読めません：%1\n%2").arg(shownPlan, PlanReadFaultText(*fault)).toStdString(),
               kWarningStyle);
    return false;
  }
  solver::Plan plan;
  for (const solver::PlanWords& line : lines) {
    if (const auto fault = solver::ParsePlanLine(line.words, plan)) {
      MessageBox(QStringLiteral("リプレイを読めません：%1\n%2 行目の「%3」が読めません。")
                     .arg(shownPlan).arg(line.line).arg(QString::fromStdString(fault->word)).toStdString(),
                 kWarningStyle);
      return false;
    }
  }
  if (!stagePath.isEmpty()) {
    OpenChosenFile(stagePath);
    if (!inPlay_ || loaded_ != chosen_) return false;  // refused: the loader has said why
  } else if (!plan.stageName.empty() && (!inPlay_ || solver::StageSum(inPlay_->bytes) != plan.stageSum)) {
    // The stage it names, beside it, when the stage in play is not the one.
    const QString beside = QFileInfo(shownPlan).dir().filePath(QString::fromStdString(plan.stageName));
    if (QFileInfo(beside).isFile()) {
      OpenChosenFile(beside.toLocal8Bit());
      if (!inPlay_ || loaded_ != chosen_) return false;
    }
  }
  if (!inPlay_) {
    MessageBox("リプレイを再生するステージがありません。先にステージのファイルを開いてください。", kWarningStyle);
    return false;
  }
  if (!plan.stageSum.empty() && solver::StageSum(inPlay_->bytes) != plan.stageSum) {
    const QString recordedOn = plan.stageName.empty() ? QStringLiteral("?") : QString::fromStdString(plan.stageName);
    MessageBox(QStringLiteral("リプレイ「%1」はステージ「%2」で記録されたもので、ステージのファイル「%3」とは内容が違うため再生できません。")
                   .arg(shownPlan, recordedOn, QString::fromLocal8Bit(loaded_))
                   .toStdString(),
               kWarningStyle);
    return false;
  }
  return playPlan({plan.holds, plan.ticks}, PlanPlayOrigin::Replay);
}

void MainWindow::onQuit() { close(); }

void MainWindow::onHelp() {
  // Like a player pressing F1: queued, handled once this item has returned.
  QWidget* target = keyTarget();
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier));
  QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, Qt::Key_F1, Qt::NoModifier));
}

void MainWindow::onAbout() { dialogs_.showAbout(this); }

void MainWindow::openHelpFile() {
  dialogs_.showHelp(this, QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kHelpFileName)));
}

QWidget* MainWindow::keyTarget() {
  QWidget* focus = QApplication::focusWidget();
  return focus && focus->window() == this ? focus : this;
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType() ||
      static_cast<QWidget*>(watched)->window() != this)
    return QMainWindow::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // While the menus have the keyboard every key is theirs; a game key released
  // meanwhile stays held for the game, as if released in another window.
  if (MenusHaveKeyboard(menuBar())) return QMainWindow::eventFilter(watched, event);
  if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::NoModifier) {
    if (type == QEvent::KeyPress && !key->isAutoRepeat()) OpenFirstMenu(menuBar());
    return true;
  }
  if (planPlaying()) {
    // The play has the game's keys; Esc gives them back.
    if (key->key() == Qt::Key_Escape && type == QEvent::KeyPress && !key->isAutoRepeat()) {
      stopPlan();
      return true;
    }
    if (IsGameKey(key->key()) || key->key() == Qt::Key_Escape) return true;
  }
  if (IsGameKey(key->key())) {
    // A held key repeats as release + press pairs; only a real release lets go.
    if (type == QEvent::KeyRelease && key->isAutoRepeat()) return true;
    const int code = VirtualKeyOf(key->key());
    const int shift = ShiftStateOf(key->modifiers());
    if (type == QEvent::KeyPress)
      game_.KeyDown(code, shift);
    else
      game_.KeyUp(code, shift);
    return true;  // neither the menu bar nor any control gets them
  }
  if (key->key() == Qt::Key_F1 && type == QEvent::KeyPress) {
    if (!key->isAutoRepeat()) openHelpFile();
    return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Other keys reach the game once, when they arrive at the window itself.
void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (MenusHaveKeyboard(menuBar())) return QMainWindow::keyPressEvent(event);  // the menu bar passed it on
  if (planPlaying()) return QMainWindow::keyPressEvent(event);
  if (const int code = VirtualKeyOf(event->key())) game_.KeyDown(code, ShiftStateOf(event->modifiers()));
  QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat() || MenusHaveKeyboard(menuBar()) || planPlaying()) return QMainWindow::keyReleaseEvent(event);
  if (const int code = VirtualKeyOf(event->key())) game_.KeyUp(code, ShiftStateOf(event->modifiers()));
  QMainWindow::keyReleaseEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // One question at a time: a second close request while it is open is turned down.
  if (confirmingQuit_) {
    event->ignore();
    return;
  }
  confirmingQuit_ = true;
  const int answer = dialogs_.messageBox(this, QString::fromUtf8(kQuitQuestion), kQuitStyle, {});
  confirmingQuit_ = false;
  if (answer == mb::AnswerNo) {
    event->ignore();
    return;
  }
  // The program ends: no tick may run on a closed window.
  timer1_->stop();
  event->accept();
}

}  // namespace tovarin::ui
