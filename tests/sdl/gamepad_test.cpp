// Joystick button 1 from devices that come and go, driven through SDL's virtual joysticks.
#include <gtest/gtest.h>

#include "host/sdl/sdl_input.h"

namespace gq {
namespace {

// Plugs SDL virtual joysticks in and out and checks what ButtonPressed makes of them. Attach,
// Detach and Press each end with Pump, so a change has reached pads_ by the time they return.
// Buttons are set through the handle the gamepad layer itself opened, so a device must have been
// opened before Press is called. The indices in attached_ are those still plugged in, and TearDown
// detaches them before it closes the layer.
class GamepadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Turns off SDL's HIDAPI joystick drivers, and has to come before OpenGamepads to be in force
    // when devices are looked for.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
    OpenGamepads(pads_);
    if (!pads_.available) GTEST_SKIP() << "no joystick subsystem: " << SDL_GetError();
  }
  void TearDown() override {
    for (int index : attached_) SDL_JoystickDetachVirtual(index);
    Pump();
    CloseGamepads(pads_);
  }

  // Hands every pending SDL event to the gamepad layer, as the host's event loop does.
  void Pump() {
    // A virtual button's new state is applied only by a joystick update, so this comes before the
    // queue is drained.
    SDL_JoystickUpdate();
    SDL_GameControllerUpdate();
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) HandleGamepadEvent(pads_, ev);
  }

  int Attach(SDL_JoystickType type, int buttons) {
    const int index = SDL_JoystickAttachVirtual(type, 6, buttons, 0);
    // A negative index means that SDL refused the device; it is returned for the test to check.
    if (index >= 0) attached_.push_back(index);
    Pump();
    return index;
  }
  void Detach(int index) {
    SDL_JoystickDetachVirtual(index);
    // Forgotten here so that TearDown does not detach it a second time.
    std::erase(attached_, index);
    Pump();
  }

  // The handle the gamepad layer opened for the device (controllers included).
  SDL_Joystick* Opened() {
    if (!pads_.joysticks.empty()) return pads_.joysticks.begin()->second;
    if (!pads_.controllers.empty()) {
      return SDL_GameControllerGetJoystick(pads_.controllers.begin()->second);
    }
    return nullptr;
  }

  void Press(int button, bool down) {
    SDL_JoystickSetVirtualButton(Opened(), button, down ? 1 : 0);
    Pump();
  }

  Gamepads pads_;
  std::vector<int> attached_;
};

TEST_F(GamepadTest, NoDeviceMeansReleased) {
  Pump();
  EXPECT_FALSE(ButtonPressed(pads_));
}

TEST_F(GamepadTest, PlainJoystickFirstButtonIsButtonOne) {
  const int index = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 4);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_NE(Opened(), nullptr) << "the plugged-in joystick was not opened";
  Press(1, true);
  EXPECT_FALSE(ButtonPressed(pads_)) << "only the first button is joystick button 1";
  Press(0, true);
  EXPECT_TRUE(ButtonPressed(pads_));
  Press(0, false);
  EXPECT_FALSE(ButtonPressed(pads_));
}

TEST_F(GamepadTest, UnpluggedWhileHeldReadsReleased) {
  const int index = Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2);
  ASSERT_GE(index, 0) << SDL_GetError();
  ASSERT_NE(Opened(), nullptr);
  Press(0, true);
  ASSERT_TRUE(ButtonPressed(pads_));
  Detach(index);
  EXPECT_FALSE(ButtonPressed(pads_));
  EXPECT_TRUE(pads_.joysticks.empty());

  // Plugged in again, it works again.
  ASSERT_GE(Attach(SDL_JOYSTICK_TYPE_UNKNOWN, 2), 0);
  ASSERT_NE(Opened(), nullptr);
  Press(0, true);
  EXPECT_TRUE(ButtonPressed(pads_));
}

TEST_F(GamepadTest, ControllerSouthButtonIsButtonOne) {
  const int index = Attach(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_BUTTON_MAX);
  ASSERT_GE(index, 0) << SDL_GetError();
  if (pads_.controllers.empty()) GTEST_SKIP() << "SDL gives this virtual device no mapping";
  // B stays down while A is pressed, so the change to pressed comes from A alone.
  Press(SDL_CONTROLLER_BUTTON_B, true);
  EXPECT_FALSE(ButtonPressed(pads_));
  Press(SDL_CONTROLLER_BUTTON_A, true);
  EXPECT_TRUE(ButtonPressed(pads_));
  Detach(index);
  EXPECT_FALSE(ButtonPressed(pads_));
}

}  // namespace
}  // namespace gq
