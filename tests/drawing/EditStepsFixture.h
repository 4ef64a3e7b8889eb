#pragma once
// Edit steps applied as the drawing window applies them, on a clean program state with the
// angle and resize steps of a fresh installation and the move step the test chooses.
#include "drawing/EditSteps.h"
#include "drawing/Selection.h"
#include "frame/State.h"
#include "platform/System.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace velpo::test {

class EditStepsFixture : public ::testing::Test {
protected:
    explicit EditStepsFixture(int moveStep) : moveStep_(moveStep) {}

    void SetUp() override {
        resetProgramState();
        S.MoveStep = moveStep_;
        S.AngleStep = 0.02f;
        S.ResizeFactorStep = 0.025f;
        resetBeepCount();
    }

    // One key on the active object as the drawing window applies it: every action in turn,
    // the whole object put back when a step is refused. Returns true when accepted.
    bool objectKey(int button, int key) {
        S.ActiveObjectBackup = S.ActiveObjectActions;
        for (int i = 1; i <= S.ActiveObjectActionCount; ++i) {
            WorkRecord w = toWorkRecord(S.ActiveObjectActions[i]);
            EditContext ctx{.modifyButton = button, .editKeyCode = key, .objectMode = true,
                            .refusedKeyCode = refusedKey, .objectStepX = stepX, .objectStepY = stepY};
            ApplyEditStep(w, ctx);
            if (refusedKey > 0) break;
            storeWorkRecord(w, S.ActiveObjectActions[i]);
        }
        if (refusedKey > 0) {
            S.ActiveObjectActions = S.ActiveObjectBackup;
            return false;
        }
        return true;
    }

    // Takes the given actions as the active object, its box saved as a selection saves it.
    void takeObject(std::initializer_list<DrawingAction> actions) {
        S.ActiveObjectActions.assign(1, DrawingAction{});
        for (const auto& a : actions) S.ActiveObjectActions.push_back(a);
        S.ActiveObjectActionCount = std::int16_t(actions.size());
        SaveActiveObjectBounds();
        stepX = (S.SavedBoundsMaxX - S.SavedBoundsMinX) / 10;
        stepY = (S.SavedBoundsMaxY - S.SavedBoundsMinY) / 10;
    }

    std::int16_t refusedKey = 0;
    std::int32_t stepX = 0, stepY = 0;

private:
    int moveStep_;
};

}  // namespace velpo::test
