#ifndef TOVIX_TESTS_EXO_MEDICAL_NPUZZLE_SOLVER_H
#define TOVIX_TESTS_EXO_MEDICAL_NPUZZLE_SOLVER_H
// Shortest solution of a sliding-puzzle position by breadth-first search, as
// the vowels that move the pieces: "A" moves the piece right of the gap to
// the left, "I" the piece left of it to the right, "O" the piece above it
// down, "U" the piece below it up.  Cells hold the piece's home index
// (row x columns + column) or -1 for the gap.

#include <algorithm>
#include <map>
#include <queue>
#include <string>
#include <vector>

inline std::string npuzzleSolveByBfs(const std::vector<int>& start, int iRows, int iColumns)
{
    std::vector<int> goal(start.size());
    for (size_t i = 0; i + 1 < goal.size(); ++i)
        goal[i] = static_cast<int>(i);
    goal.back() = -1;
    std::map<std::vector<int>, std::pair<std::vector<int>, char>> parent;
    std::queue<std::vector<int>> open;
    parent[start] = {start, 0};
    open.push(start);
    const int aiDRow[4] = {0, 0, -1, 1};
    const int aiDColumn[4] = {1, -1, 0, 0};
    const char acVowel[4] = {'A', 'I', 'O', 'U'};
    while (!open.empty())
    {
        const std::vector<int> state = open.front();
        open.pop();
        if (state == goal)
        {
            std::string sPath;
            std::vector<int> at = state;
            while (at != start)
            {
                const auto& step = parent[at];
                sPath.push_back(step.second);
                at = step.first;
            }
            std::reverse(sPath.begin(), sPath.end());
            return sPath;
        }
        const int iGap = static_cast<int>(std::find(state.begin(), state.end(), -1) - state.begin());
        const int iRow = iGap / iColumns;
        const int iColumn = iGap % iColumns;
        for (int k = 0; k < 4; ++k)
        {
            const int iR = iRow + aiDRow[k];
            const int iC = iColumn + aiDColumn[k];
            if (iR < 0 || iR >= iRows || iC < 0 || iC >= iColumns)
                continue;
            std::vector<int> next = state;
            std::swap(next[static_cast<size_t>(iGap)], next[static_cast<size_t>(iR * iColumns + iC)]);
            if (parent.count(next))
                continue;
            parent[next] = {state, acVowel[k]};
            open.push(next);
        }
    }
    return std::string();
}

#endif
