/* Controls of the desktop stand-in of "qusdk" that the real library does not have: tests
 * and local runs use them to set properties, script advertisement answers and read back
 * what the game asked of the library. */
#ifndef SKYPERCH_QUSDK_STUB_H
#define SKYPERCH_QUSDK_STUB_H

#ifdef __cplusplus
extern "C" {
#endif

/* Forgets properties set by hand, the journal, scripts and pending answers. */
void qusdkstub_reset(void);
/* A null value removes the property. */
void qusdkstub_setProperty(const char* key, const char* value);
/* One line per entry point called: "name|argument|argument". */
int qusdkstub_journalSize(void);
void qusdkstub_journalLine(int index, char* out, int size);
/* Events of every later advertisement open, in order: "shown", "clicked", "reward",
 * "closed", "failed", joined by ",". Default "shown,reward,closed". */
void qusdkstub_setAdScript(const char* script);
void qusdkstub_setLoginAnswer(int result, const char* reason, const char* token, const char* openId);
/* While held, answers wait; a release hands them on, in order or reversed. */
void qusdkstub_holdAnswers(int hold);
void qusdkstub_releaseAnswers(int reversed);
/* Switches the app state and tells the registered listeners (and the music callbacks). */
void qusdkstub_setAppState(int foreground);
/* Answers waiting for the app's main-thread dispatch. */
int qusdkstub_pendingCount(void);

#ifdef __cplusplus
}
#endif

#endif
