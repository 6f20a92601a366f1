#include "app/runner.h"

#include <iomanip>
#include <sstream>

#include "app/audio_setup.h"
#include "app/bot.h"
#include "game/battle/people_manager.h"
#include "game/content_types.h"
#include "game/flow/data.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_state.h"
#include "game/presentation/ui_manager.h"
#include "platform/host/android.h"
#include "platform/host/device.h"
#include "platform/input/input.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/host/prefs.h"
#include "platform/core/random.h"

std::string RoundResult::Line() const {
  std::ostringstream s;
  s << "LEVLE " << level << " " << (won ? "Pass" : "Over") << " blue " << blueAtFinish << " red " << redAtFinish
    << " coins " << coins << " frames " << frames << " seconds " << std::fixed << std::setprecision(2)
    << gameSeconds;
  return s.str();
}

HeadlessRunner::HeadlessRunner() = default;

HeadlessRunner::~HeadlessRunner() = default;

bool HeadlessRunner::Setup(const RunOptions& options, std::vector<std::string>& problems) {
  _options = options;
  // The game's name: its save folder and its screenshots' folder are named after it.
  eng::Application::SetProductName(PRODUCT_NAME);
  eng::Random::Seed(options.seed);
  GameState::GameNone();
  std::string prefsProblem;
  // The game's own save is the game's to mend; one named on the command line
  // is used only when it looks like a save.
  Data::DeclareSavedKeys();
  const bool ownSave = options.prefsFile.empty();
  if (options.prefsInMemory) {
    eng::Prefs::OpenInMemory();
  } else if (!eng::Prefs::Open(ownSave ? eng::Prefs::DefaultPath() : options.prefsFile, &prefsProblem,
                               ownSave ? eng::SaveOwner::Game : eng::SaveOwner::Named)) {
    problems.push_back(prefsProblem);
    return false;
  }

  _engine = std::make_unique<eng::Engine>();
  _engine->SetFixedFrameTime(options.frameTime);
  // Input first: scripted events and the bot feed it before anything reads it.
  _engine->AddModule<eng::InputModule>();
  if (!options.inputFile.empty()) {
    auto* script = _engine->AddModule<eng::ScriptedInput>();
    std::string error;
    if (!script->Load(options.inputFile, error)) {
      problems.push_back(options.inputFile + ": " + error);
      return false;
    }
  }
  if (options.bot) {
    Bot* bot = _engine->AddModule<Bot>(*_engine);
    bot->SetPressesPages(options.botPressesPages);
    bot->SetPlaysToLose(options.botLoses);
  }
  _engine->AddModule<AudioFrame>();
  eng::Physics::Get();
  // Saves what each frame changed, at the frame's end; a change made after
  // its turn (by a module added later) is saved with the next frame's.
  _engine->AddModule<eng::PrefsModule>();
  // No phone here: vibration requests reach a stand-in phone that only logs
  // what it would do. It answers as a current Android would, so the calls it
  // logs are the ones a phone of today gets.
  static eng::LoggingAndroidBridge desktopVibrator;
  eng::AndroidBridge::SetCurrent(&desktopVibrator);
  eng::SystemInfo::SetOperatingSystem("Android OS 14 / API-34 (desktop stand-in)");

  RegisterGameContent(*_engine);
  _content = std::make_unique<eng::ContentLoader>(_engine->scene());
  _content->Load(options.contentDir);
  CheckGameContent(*_content);
  for (auto& p : _content->Problems()) problems.push_back(p.Text());
  if (!problems.empty()) return false;
  _content->AddSceneObjects();
  // The listener goes with this runner's game manager, so nothing after it can call into it.
  GameManager::Instance()->roundDecided.AddListener([this](bool won) { RecordRound(won); });
  UpdateStop();
  return true;
}

bool HeadlessRunner::WaitingAtGuide() const {
  eng::SceneObject* guide = UIManager::Instance()->guideUI.Get();
  return GameState::IsStateNone() && guide && guide->activeInHierarchy() && !PageUp();
}

bool HeadlessRunner::PageUp() const {
  UIManager* ui = UIManager::Instance();
  auto up = [](eng::SceneObject* o) { return o && o->activeInHierarchy(); };
  return up(ui->passUI.Get()) || up(ui->failUI.Get());
}

void HeadlessRunner::WatchCrowds() {
  PeopleManager* pm = PeopleManager::Instance();
  _maxBlue = std::max(_maxBlue, static_cast<int>(pm->bluePeoples.size()));
  _maxRed = std::max(_maxRed, static_cast<int>(pm->redPeoples.size()));
}

void HeadlessRunner::RecordRound(bool won) {
  if (!_roundOpen) return;
  _roundOpen = false;
  WatchCrowds();
  RoundResult r;
  r.level = Data::ShownLevel();
  r.won = won;
  r.blueAtFinish = _maxBlue;
  r.redAtFinish = _maxRed;
  r.coins = Data::GetCoin();
  r.frames = _frames + 1 - _roundStartFrame;  // the reaction comes inside the frame being run
  r.gameSeconds = eng::Time::timePrecise() - _roundStartTime;
  _rounds.push_back(r);
  _lastDecisionFrame = _frames + 1;
}

void HeadlessRunner::Run(std::ostream& out) {
  while (!Finished()) StepFrame(_options.frameTime, out);
}

bool HeadlessRunner::StoppedShort() const {
  bool roundsShort = _options.rounds >= 0 && static_cast<int>(_rounds.size()) < _options.rounds;
  return _stop == StopReason::Stuck || (_stop == StopReason::ScriptEnded && roundsShort);
}

void HeadlessRunner::UpdateStop() {
  if (_stop != StopReason::None) return;
  bool enoughRounds = _options.rounds >= 0 && static_cast<int>(_rounds.size()) >= _options.rounds;
  // A script that has run out leaves a waiting page nobody will ever press.
  bool idle = static_cast<double>(_idleFrames) * _options.frameTime >= IDLE_SECONDS_AFTER_SCRIPT;
  double sinceDecision = static_cast<double>(_frames - _lastDecisionFrame) * _options.frameTime;
  bool stuck = _options.frames < 0 && _options.stuckAfterSeconds > 0 && sinceDecision >= _options.stuckAfterSeconds;
  if (_options.frames >= 0 && _frames >= _options.frames)
    _stop = StopReason::Frames;
  else if (_options.rounds == 0 || (enoughRounds && WaitingAtGuide()))  // no rounds asked: not even the first
    _stop = StopReason::Rounds;
  else if (idle)
    _stop = StopReason::ScriptEnded;
  else if (stuck)
    _stop = StopReason::Stuck;
}

void HeadlessRunner::WatchIdle() {
  auto* script = _engine->GetModule<eng::ScriptedInput>();
  bool waiting = script && script->Finished() && !_options.bot && _options.frames < 0 && GameState::IsStateNone();
  _idleFrames = waiting ? _idleFrames + 1 : 0;
}

void HeadlessRunner::StepFrame(float dt, std::ostream& out) {
  _engine->Step(dt);
  ++_frames;
  bool isStart = GameState::IsStateStart();
  if (isStart && !_wasStart) {  // a round begins with the start tap
    _roundStartFrame = _frames;
    _roundStartTime = eng::Time::timePrecise();
    _maxBlue = _maxRed = 0;
    _roundOpen = true;
  }
  _wasStart = isStart;
  WatchCrowds();
  for (; _printed < _rounds.size(); ++_printed) out << _rounds[_printed].Line() << std::endl;
  WatchIdle();
  UpdateStop();
}

std::vector<std::string> CheckContent(const std::string& dir) {
  eng::Engine engine;
  RegisterGameContent(engine);
  eng::ContentLoader loader(engine.scene());
  loader.Load(dir);
  CheckGameContent(loader);
  std::vector<std::string> out;
  for (auto& p : loader.Problems()) out.push_back(p.Text());
  return out;
}
