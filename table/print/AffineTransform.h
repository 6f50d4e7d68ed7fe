#pragma once

// A scale in two directions: the zoom of a printed page relative to natural
// size, or the change of a paper.

#include "table/GrivaneExport.h"

class GRIVANE_API AffineTransform {
public:
    AffineTransform() = default;
    AffineTransform(double sx, double sy) : m_sx(sx), m_sy(sy) {}
    virtual ~AffineTransform() = default;
    AffineTransform(const AffineTransform&) = default;
    AffineTransform& operator=(const AffineTransform&) = default;

    double GetScaleX() const { return m_sx; }
    double GetScaleY() const { return m_sy; }
    void SetScale(double sx, double sy) { m_sx = sx; m_sy = sy; }

private:
    double m_sx = 1.0;
    double m_sy = 1.0;
};
