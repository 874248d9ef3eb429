#include "audio/Resynchronizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

/// Runs a sequence of 'm' (microphone chunk) and 's' (speaker chunk) events and describes every
/// step as "<state>/<queued><p|d|.>": p = a speaker chunk paired, d = a speaker chunk dropped.
/// Microphone chunks carry their number, so the pairs show which chunk went out.
struct QueueRun {
	std::vector< std::string > steps;
	std::vector< int > pairedMic;
};

QueueRun play(Resynchronizer &resync, const std::string &events, int &nextMic) {
	QueueRun run;
	for (char event : events) {
		char mark = '.';
		if (event == 'm') {
			short *chunk = new short[480]();
			chunk[0] = static_cast< short >(nextMic++);
			resync.addMic(chunk);
		} else {
			AudioChunk pair = resync.addSpeaker(new short[480]());
			if (pair.empty()) {
				mark = 'd';
			} else {
				mark = 'p';
				run.pairedMic.push_back(pair.mic[0]);
				delete[] pair.mic;
				delete[] pair.speaker;
			}
		}
		run.steps.push_back(std::to_string(resync.state()) + "/" + std::to_string(resync.queued()) + mark);
	}
	return run;
}

struct Case {
	const char *name;
	const char *events;
	std::vector< std::string > steps;
	std::vector< int > pairedMic;
};

class ResynchronizerTable : public ::testing::TestWithParam< Case > {};

TEST_P(ResynchronizerTable, FollowsTheStateTable) {
	const Case &c = GetParam();
	Resynchronizer resync;
	int nextMic = 1;
	const QueueRun run = play(resync, c.events, nextMic);
	EXPECT_EQ(run.steps, c.steps);
	EXPECT_EQ(run.pairedMic, c.pairedMic);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ResynchronizerTable,
    ::testing::Values(
        // The first two speaker chunks are dropped; then the queue alternates between 1 and 2.
        Case{"alternating", "smsmsmsm", {"0/0d", "1/1.", "1/1d", "3/2.", "2/1p", "3/2.", "2/1p", "3/2."}, {1, 2}},
        // Six microphone chunks: the sixth pushes the oldest out; five stay queued.
        Case{"overflow", "mmmmmm", {"1/1.", "3/2.", "4/3.", "5/4.", "7/5.", "7/5."}, {}},
        // From state 7 the pairs walk 6, 4, 3, 2, 0, and the oldest surviving chunk (2) goes first.
        Case{"drain",
             "mmmmmmsssss",
             {"1/1.", "3/2.", "4/3.", "5/4.", "7/5.", "7/5.", "6/4p", "4/3p", "3/2p", "2/1p", "0/0p"},
             {2, 3, 4, 5, 6}},
        // In state 6 a microphone chunk drops the oldest queued one.
        Case{"draining overflow", "mmmmmsm", {"1/1.", "3/2.", "4/3.", "5/4.", "7/5.", "6/4p", "6/4."}, {1}},
        // State 2 (one chunk, draining) refills to 3 on a microphone chunk.
        Case{"refill", "mmsm", {"1/1.", "3/2.", "2/1p", "3/2."}, {1}}),
    [](const ::testing::TestParamInfo< Case > &info) {
	    std::string name = info.param.name;
	    for (char &ch : name) {
		    if (ch == ' ') {
			    ch = '_';
		    }
	    }
	    return name;
    });

TEST(Resynchronizer, ResetEmptiesTheQueueAndTheNextSpeakerChunkIsDropped) {
	Resynchronizer resync;
	int nextMic = 1;
	play(resync, "mmm", nextMic);
	resync.reset();
	EXPECT_EQ(resync.state(), 0);
	EXPECT_EQ(resync.queued(), 0);
	const QueueRun run = play(resync, "s", nextMic);
	EXPECT_EQ(run.steps, std::vector< std::string >{"0/0d"});
}

TEST(Resynchronizer, QueueTextShowsTheFill) {
	Resynchronizer resync;
	int nextMic = 1;
	play(resync, "mm", nextMic);
	EXPECT_EQ(resync.queueText('+'), "+ Echo queue [##   ]\r");
	play(resync, "mmmm", nextMic);
	EXPECT_EQ(resync.queueText('-'), "- Echo queue [#####]\r");
}

} // namespace
