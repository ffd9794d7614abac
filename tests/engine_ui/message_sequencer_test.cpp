// The message sequencer on the fake clock: one event out per done call, payload copies owned by
// the receiver once sent and by the sequencer while queued (ASan sees any leak or double free).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine_ui/message_sequencer.h"
#include "tests/engine/object_fixture.h"

namespace {

constexpr int kShow = 80000900;

class SequencerTest : public ObjectTest {
protected:
    SequencerTest() {
        m_receiver = Add(10, 10);
        m_receiver->onEvent = [this](const EventRecord& e) {
            if (e.code != kShow) return;
            got.emplace_back(e.param2
                                 ? std::string(reinterpret_cast<char*>(e.param1), size_t(e.param2))
                                 : std::string("<none>"));
            if (e.param2 == 0) EXPECT_EQ(e.param1, 0);
            delete[] reinterpret_cast<char*>(e.param1);  // the receiver's now
        };
        m_seq = new MessageSequencer;
        m_objects->AddObject(m_seq, nullptr);
    }
    void Post(const char* text) {
        m_seq->Post(m_receiver->GetId(), kShow, text, uint32_t(std::strlen(text)));
    }
    RecordingEntity* m_receiver = nullptr;
    MessageSequencer* m_seq = nullptr;
    std::vector<std::string> got;
};

TEST_F(SequencerTest, OneEventGoesOutPerDoneCall) {
    char buffer[8] = "first";
    EXPECT_EQ(m_seq->Post(m_receiver->GetId(), kShow, buffer, 5), 1);
    std::strcpy(buffer, "again");  // the caller's buffer is free at once
    Post("second");
    Post("third");
    Frame();
    EXPECT_EQ(got, std::vector<std::string>{"first"});
    EXPECT_EQ(m_seq->QueuedCount(), 2u);
    EXPECT_EQ(m_seq->SendNext(), 1);
    Frame();
    EXPECT_EQ(m_seq->SendNext(), 1);
    Frame();
    EXPECT_EQ(got, (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(m_seq->IsBusy(), 1);
    EXPECT_EQ(m_seq->SendNext(), 0);
    EXPECT_EQ(m_seq->IsBusy(), 0);
    // Idle again: the next post goes straight out.
    m_seq->Post(m_receiver->GetId(), kShow, nullptr, 0);
    Frame();
    EXPECT_EQ(got.back(), "<none>");
}

TEST_F(SequencerTest, SetBusyHoldsBackTheNextPost) {
    m_seq->SetBusy();
    Post("held");
    Frame();
    EXPECT_TRUE(got.empty());
    m_seq->SendNext();
    Frame();
    EXPECT_EQ(got, std::vector<std::string>{"held"});
}

TEST_F(SequencerTest, QueuedCopiesGoWithTheSequencer) {
    Post("out");
    Post("queued 1");
    Post("queued 2");
    Frame();
    m_objects->RemoveObject(m_seq->GetId());
    EXPECT_EQ(got, std::vector<std::string>{"out"});
}

TEST(SequencerAlone, APostThatCannotGoOutFreesItsCopy) {
    MessageSequencer loose;  // no object module: nothing delivers
    EXPECT_EQ(loose.Post(5, kShow, "lost", 4), 1);
    EXPECT_EQ(loose.Post(5, kShow, "kept", 4), 1);
    EXPECT_EQ(loose.QueuedCount(), 1u);
    EXPECT_EQ(loose.SendNext(), 1);
}

}  // namespace
