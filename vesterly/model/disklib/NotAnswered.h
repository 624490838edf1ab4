#ifndef VESTERLY_MODEL_DISKLIB_NOTANSWERED_H_
#define VESTERLY_MODEL_DISKLIB_NOTANSWERED_H_

// What a request path that is not built yet reports: no answer.
inline bool NotAnswered() { return false; }

#endif  // VESTERLY_MODEL_DISKLIB_NOTANSWERED_H_
