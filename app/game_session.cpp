#include "app/game_session.h"

#include <algorithm>
#include <iomanip>
#include <sstream>

#include "app/audio_setup.h"
#include "app/bot.h"
#include "app/content_hash.h"
#include "app/persona.h"
#include "app/rating_content.h"
#include "app/replay_recording.h"
#include "app/state_checksum.h"
#include "app/version.h"
#include "game/battle/people_manager.h"
#include "game/content_types.h"
#include "game/flow/data.h"
#include "game/flow/game_manager.h"
#include "game/flow/game_state.h"
#include "game/presentation/audio_manager.h"
#include "game/presentation/ui_manager.h"
#include "game/presentation/vibrator_manager.h"
#include "platform/core/engine.h"
#include "platform/host/android.h"
#include "platform/host/device.h"
#include "platform/input/input.h"
#include "platform/core/excerpt.h"
#include "platform/core/log.h"
#include "platform/physics/physics.h"
#include "platform/host/prefs.h"

std::string RoundResult::Line() const {
  std::ostringstream s;
  s << "LEVLE " << level << " " << (won ? "Pass" : "Over") << " blue " << blueAtFinish << " red " << redAtFinish
    << " coins " << coins << " frames " << frames << " seconds " << std::fixed << std::setprecision(2)
    << gameSeconds;
  return s.str();
}

std::string Desync::Line() const {
  std::ostringstream s;
  s << "desync at tick " << tick << ": the state checksum is " << std::hex << std::setfill('0') << std::setw(8)
    << played << ", the replay recorded " << std::setw(8) << recorded << std::dec;
  if (agreedUntil > 0) s << " (it agreed at tick " << agreedUntil << ")";
  else s << " (the first checksum)";
  return s.str();
}

namespace {

// The save's values a run can depend on: what a replay takes along (the
// vibration manager's own copy of the switch included).
const char* const SAVED_KEYS[] = {Data::CUR_LEVEL, Data::COIN, Data::VIB, AudioManager::SOUND_ON,
                                  VibratorManager::VIBRATOR_ENABLE};

// Whether a replay's saved value is one the game could have saved: one of
// its keys, and no negative level or balance.
bool GameCouldSave(const std::string& key, int32_t value) {
  const bool known = std::any_of(std::begin(SAVED_KEYS), std::end(SAVED_KEYS), [&](const char* k) { return key == k; });
  return known && ((key != Data::CUR_LEVEL && key != Data::COIN) || value >= 0);
}

// The save the run plays on: a file, none at all, or for a chosen level one
// kept in memory that starts there.
bool OpenSave(const RunOptions& options, std::vector<std::string>& problems) {
  if (options.prefsInMemory || options.level > 0) {
    eng::Prefs::OpenInMemory();
    if (options.level > 0) eng::Prefs::SetInt(Data::CUR_LEVEL, static_cast<int32_t>(options.level - 1));
    return true;
  }
  // The game's own save is the game's to mend; one named on the command line
  // is used only when it looks like a save.
  const bool ownSave = options.prefsFile.empty();
  std::string prefsProblem;
  if (!eng::Prefs::Open(ownSave ? eng::Prefs::DefaultPath() : options.prefsFile, &prefsProblem,
                        ownSave ? eng::SaveOwner::Game : eng::SaveOwner::Named)) {
    problems.push_back(prefsProblem);
    return false;
  }
  return true;
}

// The persona the options name, from the content's personas.json.
bool FindPersona(const RatingContent& rating, const std::string& name, Persona& out,
                 std::vector<std::string>& problems) {
  if (const Persona* p = rating.personas.Find(name)) {
    out = *p;
    return true;
  }
  if (!rating.personasRead) return false;  // the file's own problems, among the content's, say why
  problems.push_back(std::string(PersonaList::FILE_NAME) + ": " +
                     (rating.personasPresent ? "a persona named \"" + name + "\" (there are " +
                                                   rating.personas.Names() + ")"
                                             : "a file of personas, for --persona " + name + " (there is none)"));
  return false;
}

}  // namespace

GameSession::GameSession() = default;

GameSession::~GameSession() = default;

bool GameSession::Setup(const RunOptions& options, std::vector<std::string>& problems) {
  _options = options;
  _clock = eng::TickClock(options.maxTicksPerFrame);
  // The game's name: its save folder and its screenshots' folder are named after it.
  eng::Application::SetProductName(PRODUCT_NAME);
  Data::DeclareSavedKeys();
  // The engine first: the save opened and the seed drawn below are its own,
  // whatever other engine the process runs.
  _engine = std::make_unique<eng::Engine>();
  _engine->SetFixedFrameTime(eng::TICK_SECONDS);  // RunFrames steps ticks too
  if (options.replay || options.record) _contentHash = ContentHash(options.contentDir);
  if (options.replay) {
    if (!SetUpReplay(problems)) return false;
  } else {
    if (!OpenSave(options, problems)) return false;
    for (const char* key : SAVED_KEYS)
      if (eng::Prefs::HasKey(key)) _saved.emplace_back(key, eng::Prefs::GetInt(key));
  }
  _engine->random().Seed(_options.seed);
  GameState::GameNone();

  // Input first: scripted events and the bot feed it before anything reads it.
  _engine->AddModule<eng::InputModule>();
  if (options.replay) _engine->AddModule<ReplayInput>(*_engine, options.replay);
  if (!options.replay && !options.inputFile.empty()) {
    auto* script = _engine->AddModule<eng::ScriptedInput>();
    std::string error;
    if (!script->Load(options.inputFile, error)) {
      problems.push_back(options.inputFile + ": " + error);
      return false;
    }
  }
  Bot* bot = nullptr;
  if (options.bot && !options.replay) {
    bot = _engine->AddModule<Bot>(*_engine);
    bot->SetPressesPages(options.botPressesPages);
    bot->SetPlaysToLose(options.botLoses);
  }
  // After everything that feeds the input, so each tick's is complete.
  if (options.record) {
    _engine->AddModule<InputRecorder>(*_engine);
    _checksums.reserve(3600);  // an hour's, before the list grows
  }
  _engine->AddModule<eng::AudioModule>();
  eng::Physics::Get();
  // Saves what each frame changed, at the frame's end; a change made after
  // its turn (by a module added later) is saved with the next frame's.
  _engine->AddModule<eng::PrefsModule>();
  // No phone here: vibration requests reach a stand-in phone that only logs
  // what it would do. It answers as a current Android would, so the calls it
  // logs are the ones a phone of today gets.
  _engine->AddModule<eng::AndroidRuntime>()->Own(std::make_unique<eng::LoggingAndroidBridge>());
  eng::SystemInfo::SetOperatingSystem("Android OS 14 / API-34 (desktop stand-in)");

  RegisterGameContent(*_engine);
  _content = std::make_unique<eng::ContentLoader>(_engine->scene());
  _content->Load(options.contentDir);
  CheckGameContent(*_content);
  RatingContent rating;
  ReadRatingContent(*_content, options.contentDir, rating);
  for (auto& p : _content->Problems()) problems.push_back(p.Text());
  Persona persona;
  if (!options.persona.empty()) FindPersona(rating, options.persona, persona, problems);
  if (!problems.empty()) return false;
  if (bot && !options.persona.empty()) bot->SetPersona(persona, options.seed);
  _content->AddSceneObjects();
  // The listener goes with this runner's game manager, so nothing after it can call into it.
  GameManager::Instance()->roundDecided.AddListener([this](bool won) { RecordRound(won); });
  UpdateStop();
  return true;
}

// A replay brings its own seed and save; the save stays in memory.
bool GameSession::SetUpReplay(std::vector<std::string>& problems) {
  const Replay& replay = *_options.replay;
  std::string misfit;
  if (!CheckFits(replay, TwotoneVersion(), _contentHash, misfit)) {
    problems.push_back((_options.replayName.empty() ? "the replay" : _options.replayName) + ": " + misfit);
    return false;
  }
  for (const auto& [key, value] : replay.saved)
    if (!GameCouldSave(key, value)) {
      problems.push_back((_options.replayName.empty() ? "the replay" : _options.replayName) + ": its save holds " +
                         eng::Excerpt(key) + " = " + std::to_string(value) + ", which the game never saves");
      return false;
    }
  _options.seed = replay.seed;
  _options.bot = false;
  _options.inputFile.clear();
  eng::Prefs::OpenInMemory();
  eng::Prefs::DeleteAll();
  for (const auto& [key, value] : replay.saved) eng::Prefs::SetInt(key, value);
  _saved = replay.saved;
  return true;
}

Replay GameSession::Recording() { return RecordingUntil(_ticks, StateChecksum(*_engine)); }

Replay GameSession::RoundRecording() const { return RecordingUntil(_roundEndTick, _roundEndChecksum); }

Replay GameSession::RecordingUntil(int64_t tick, uint32_t finalChecksum) const {
  Replay r;
  r.build = TwotoneVersion();
  r.contentHash = _contentHash;
  r.seed = _options.seed;
  r.saved = _saved;
  r.ticks = tick;
  r.checksumEvery = Replay::DEFAULT_CHECKSUM_EVERY;
  r.checksums.assign(_checksums.begin(),
                     _checksums.begin() + std::min<long>(static_cast<long>(_checksums.size()), tick / r.checksumEvery));
  r.finalChecksum = finalChecksum;
  const auto* recorder = _engine ? _engine->GetModule<InputRecorder>() : nullptr;
  r.SetInputs(recorder ? recorder->changes() : std::vector<InputChange>{});  // later changes are left out by tick
  return r;
}

// After each tick: the checksums a recording keeps, or that a replay being
// verified must meet, and the end of a replay.
void GameSession::CheckTick() {
  const int every = _options.replay ? _options.replay->checksumEvery : Replay::DEFAULT_CHECKSUM_EVERY;
  const bool checkpoint = _ticks % every == 0;
  if (_options.record && checkpoint) _checksums.push_back(StateChecksum(*_engine));
  if (!_options.replay) return;
  const Replay& replay = *_options.replay;
  const bool last = _ticks >= replay.ticks;
  if (_options.verify && (checkpoint || last)) {
    const size_t index = static_cast<size_t>(_ticks / every) - 1;
    const bool recorded = checkpoint && index < replay.checksums.size();
    const uint32_t played = StateChecksum(*_engine);
    auto check = [&](uint32_t expected) {
      if (played == expected) return true;
      _desync = {_ticks, _desync.agreedUntil, expected, played};
      _stop = StopReason::Desync;
      return false;
    };
    if (recorded && !check(replay.checksums[index])) return;
    if (last && !check(replay.finalChecksum)) return;
    _desync.agreedUntil = _ticks;
  }
  if (last) _stop = StopReason::ReplayEnded;
}

bool GameSession::WaitingAtGuide() const {
  eng::SceneObject* guide = UIManager::Instance()->guideUI.Get();
  return GameState::IsStateNone() && guide && guide->activeInHierarchy() && !PageUp();
}

bool GameSession::PageUp() const {
  UIManager* ui = UIManager::Instance();
  auto up = [](eng::SceneObject* o) { return o && o->activeInHierarchy(); };
  return up(ui->passUI.Get()) || up(ui->failUI.Get());
}

void GameSession::WatchCrowds() {
  PeopleManager* pm = PeopleManager::Instance();
  _maxBlue = std::max(_maxBlue, static_cast<int>(pm->bluePeoples.size()));
  _maxRed = std::max(_maxRed, static_cast<int>(pm->redPeoples.size()));
}

void GameSession::RecordRound(bool won) {
  if (!_roundOpen) return;
  _roundOpen = false;
  WatchCrowds();
  RoundResult r;
  r.level = Data::ShownLevel();
  r.won = won;
  r.blueAtFinish = _maxBlue;
  r.redAtFinish = _maxRed;
  r.coins = Data::GetCoin();
  r.frames = _ticks + 1 - _roundStartTick;  // the reaction comes inside the tick being run
  r.gameSeconds = eng::Time::timePrecise() - _roundStartTime;
  _rounds.push_back(r);
  _lastDecisionTick = _ticks + 1;
}

void GameSession::Run(std::ostream& out) {
  while (!Finished()) StepFrame(_options.frameTime, out);
}

bool GameSession::StoppedShort() const {
  bool roundsShort = _options.rounds >= 0 && static_cast<int>(_rounds.size()) < _options.rounds;
  return _stop == StopReason::Stuck || _stop == StopReason::Desync || (_stop == StopReason::ScriptEnded && roundsShort);
}

void GameSession::UpdateStop() {
  if (_stop != StopReason::None) return;
  bool enoughRounds = _options.rounds >= 0 && static_cast<int>(_rounds.size()) >= _options.rounds;
  // A script that has run out leaves a waiting page nobody will ever press.
  bool idle = static_cast<double>(_idleTicks) * eng::TICK_SECONDS >= IDLE_SECONDS_AFTER_SCRIPT;
  double sinceDecision = static_cast<double>(_ticks - _lastDecisionTick) * eng::TICK_SECONDS;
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

void GameSession::WatchIdle() {
  auto* script = _engine->GetModule<eng::ScriptedInput>();
  bool waiting = script && script->Finished() && !_options.bot && _options.frames < 0 && GameState::IsStateNone();
  _idleTicks = waiting ? _idleTicks + 1 : 0;
}

// Whether to stop is asked once a frame, after its ticks, as a frame is what
// a run counts and what a window shows.
void GameSession::StepFrame(double seconds, std::ostream& out) {
  RunTicks(_clock.Advance(seconds), out);
  ++_frames;
  UpdateStop();
}

void GameSession::RunTicks(int ticks, std::ostream& out) {
  eng::InputModule& input = *_engine->GetModule<eng::InputModule>();
  _frameInput.Spread(ticks, input);
  for (int i = 0; i < ticks && !Finished(); ++i) {
    _frameInput.Feed(input, i);
    StepTick(out);
  }
}

void GameSession::StepTick(std::ostream& out) {
  _engine->Step(eng::TICK_SECONDS);
  ++_ticks;
  bool isStart = GameState::IsStateStart();
  if (isStart && !_wasStart) {  // a round begins with the start tap
    _roundStartTick = _ticks;
    _roundStartTime = eng::Time::timePrecise();
    _maxBlue = _maxRed = 0;
    _roundOpen = true;
  }
  _wasStart = isStart;
  WatchCrowds();
  if (_options.record && _printed < _rounds.size()) {  // a round was decided in this tick
    _roundEndTick = _ticks;
    _roundEndChecksum = StateChecksum(*_engine);
  }
  for (; _printed < _rounds.size(); ++_printed) out << _rounds[_printed].Line() << std::endl;
  WatchIdle();
  CheckTick();
}

std::vector<std::string> CheckContent(const std::string& dir) {
  eng::Engine engine;
  RegisterGameContent(engine);
  eng::ContentLoader loader(engine.scene());
  loader.Load(dir);
  CheckGameContent(loader);
  RatingContent rating;
  ReadRatingContent(loader, dir, rating);
  std::vector<std::string> out;
  for (auto& p : loader.Problems()) out.push_back(p.Text());
  return out;
}
